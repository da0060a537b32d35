// The form-definition reader: makes a form's components from its definition, in the order
// written, from the classes it knows (TImage, TLabel, TTimer, TPopupMenu, TMenuItem); gives
// each its properties through SetProperty and its events through SetEvent, with handlers found
// by name in the form's published table; and hands each component to the form's published
// field of its name. A component without a field, like a handler without a method, is an error.
#pragma once

#include <string_view>

class TForm;

// Reads the definition compiled in as ":/<class name>.dfm". The form's OnCreate does not run:
// that is the creator's step once the form is built.
void ReadForm(TForm& form);
// Reads a definition's text. Any failure throws EReadError naming component and property.
void ReadFormFrom(TForm& form, std::string_view definitionText);
