// The text form of a form definition: nested blocks
//
//   object Form1: TForm1
//     Caption = 'ポルカリ'
//     object Label1: TLabel
//       Left = 144
//     end
//   end
//
// Values are integers (with an optional sign), names ("clWhite", dotted ones too), 'quoted
// strings' ('' is a quote inside; any UTF-8 text) or [sets] of names. Blank lines, lines
// starting with // and the blanks around each line are ignored.
#pragma once

#include <string_view>
#include <vector>

#include "Exceptions.h"

struct FormProperty {
    String Name;   // may be dotted: "Font.Height"
    String Value;  // strings without their quotes, sets as their names joined by ", "
};

struct FormObject {
    String Name;
    String ClassName;
    std::vector<FormProperty> Properties;  // in the order written
    std::vector<FormObject> Children;      // in the order written
};

// Parses one form definition; throws EReadError with the line number on malformed text.
FormObject ParseFormDefinition(std::string_view text);
