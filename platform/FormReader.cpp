/*
 * Builds a form's live components from its definition. ReadForm fetches the compiled-in text,
 * ReadFormFrom parses it, and Reader walks the resulting tree depth first, finishing each
 * component's properties before its children. Parsing is complete before the form is touched, so a
 * syntax error leaves the form as it was, while an unknown class or property stops the walk
 * midway.
 */
#include "FormReader.h"

#include <QFile>

#include "FormDefinition.h"
#include "TForm.h"
#include "TImage.h"
#include "TLabel.h"
#include "TPopupMenu.h"
#include "TTimer.h"

namespace {

using Factory = TComponent* (*)(TComponent* owner);
// Wraps a constructor, whose address cannot be taken, in a plain function that the table can point
// to.
template <class T>
TComponent* make(TComponent* owner)
{
    return new T(owner);
}

struct ComponentClass {
    std::string_view name;
    Factory create;
};
// Names are matched exactly, case included. A class without a row here cannot be used in a
// definition.
constexpr ComponentClass componentClasses[] = {
    {"TImage", make<TImage>}, {"TLabel", make<TLabel>},         {"TTimer", make<TTimer>},
    {"TPopupMenu", make<TPopupMenu>}, {"TMenuItem", make<TMenuItem>},
};

class Reader {
public:
    explicit Reader(TForm& form) : form_(form) {}

    void readForm(const FormObject& root)
    {
        // The form's own properties are set before its window is created, the children are made
        // after it, and Loaded runs once everything is in place.
        form_.SetName(root.Name);
        for (const auto& p : root.Properties)
            setProperty(&form_, p.Name, p.Value);
        // The window itself comes into being now, hidden, so that the window manager knows it
        // (and its stacking) before it is shown.
        form_.CreateHandle();
        for (const auto& child : root.Children)
            readComponent(child, &form_);
        form_.Loaded();
    }

private:
    void readComponent(const FormObject& object, TComponent* parent)
    {
        TComponent* component = nullptr;
        for (const auto& c : componentClasses)
            if (c.name == object.ClassName)
                component = c.create(&form_);
        if (!component)
            throw EReadError(FormatMessage("%s: class %s is unknown", {object.Name, object.ClassName}));
        // The name is set before the properties because setProperty's error message reads it back
        // from the component.
        component->SetName(object.Name);
        // A component the form does not publish, or publishes for another class, would leave
        // its field empty: as loud as a missing handler.
        if (!form_.SetField(object.Name, component))
            throw EReadError(FormatMessage(SErrorReadingProperty,
                                           {form_.Name(), object.Name, "no " + object.ClassName + " field"}));
        // Only a menu item directly inside a popup menu is added here; for other pairs one of the
        // casts is null.
        auto* menu = dynamic_cast<TPopupMenu*>(parent);
        auto* item = dynamic_cast<TMenuItem*>(component);
        if (menu && item)
            menu->Add(item);
        for (const auto& p : object.Properties)
            setProperty(component, p.Name, p.Value);
        // The parent changes with the nesting, but each component is still constructed with the
        // form as owner.
        for (const auto& child : object.Children)
            readComponent(child, component);
    }

    void setProperty(TComponent* component, const String& property, const String& value)
    {
        try {
            // The prefix alone decides: a property starting with "On" is taken as an event and its
            // value as a handler's name.
            if (property.starts_with("On")) {
                TNotifyEvent handler = form_.MethodAddress(value);
                // The short messages thrown in this block reach the caller only as the last part
                // of the one built in the catch below.
                if (!handler)
                    throw EReadError("no handler " + value);
                if (!component->SetEvent(property, std::move(handler)))
                    throw EReadError("no event " + property);
                return;
            }
            if (!component->SetProperty(property, value))
                throw EReadError("no property " + property);
        } catch (const Exception& e) {
            // Every failure names the component and the property being read.
            throw EReadError(FormatMessage(SErrorReadingProperty, {component->Name(), property, e.Message()}));
        }
    }

    TForm& form_;
};

}  // namespace

void ReadForm(TForm& form)
{
    // For a form of class TForm1 this is ":/TForm1.dfm" in the Qt resources.
    QFile file(QStringLiteral(":/%1.dfm").arg(QLatin1String(form.ClassName())));
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(String("no form definition for ") + form.ClassName());
    const QByteArray text = file.readAll();
    // The view borrows the bytes of text, which lives until the call returns.
    ReadFormFrom(form, std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

void ReadFormFrom(TForm& form, std::string_view definitionText)
{
    Reader(form).readForm(ParseFormDefinition(definitionText));
}
