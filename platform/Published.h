// What a form class publishes to its form definition: its component fields and its handlers,
// which the form reader finds by the names the definition gives. A form class lists them in
// two tables of rows, one row a member, written PUBLISHED_FIELD(TForm1, Label1) and
// PUBLISHED_METHOD(TForm1, K1Click): the row names its member once, its text name is made from
// that same name, and the member pointer it holds makes a row whose member does not exist, or
// has another type than a field or handler has, fail to build.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "Classes.h"

// A field of form class Form: its name, and how it takes a component (false, and the field left
// empty, when the component is not of the field's class).
template <class Form>
struct PublishedField {
    std::string_view Name;
    bool (*Take)(Form& form, TComponent* component);
};

namespace published_detail {
template <class>
struct FieldMember;
template <class Form, class Component>
struct FieldMember<Component* Form::*> {
    using FormClass = Form;
    using ComponentClass = Component;
};
}  // namespace published_detail

// The row of the field that Member points to: Field<&TForm1::Label1>("Label1").
template <auto Member>
constexpr auto Field(std::string_view name)
{
    using M = published_detail::FieldMember<decltype(Member)>;
    using Form = typename M::FormClass;
    using Component = typename M::ComponentClass;
    static_assert(std::is_base_of_v<TComponent, Component>, "a published field holds a component");
    return PublishedField<Form>{
        name,
        [](Form& form, TComponent* component) {
            form.*Member = dynamic_cast<Component*>(component);
            return form.*Member != nullptr;
        },
    };
}

// A handler of form class Form: its name and the member function.
template <class Form>
struct PublishedMethod {
    std::string_view Name;
    void (Form::*Handler)(TObject* Sender);
};

// Gives the component to the field of that name; false when there is none, or it is of
// another class.
template <class Form, std::size_t N>
bool TakeField(Form& form, const PublishedField<Form> (&fields)[N], std::string_view name, TComponent* component)
{
    for (const PublishedField<Form>& f : fields)
        if (f.Name == name)
            return f.Take(form, component);
    return false;
}

// The handler of that name bound to form, or an empty event when there is none.
template <class Form, std::size_t N>
TNotifyEvent FindMethod(Form& form, const PublishedMethod<Form> (&methods)[N], std::string_view name)
{
    for (const PublishedMethod<Form>& m : methods)
        if (m.Name == name)
            return [&form, handler = m.Handler](TObject* Sender) { (form.*handler)(Sender); };
    return {};
}

// The rows, naming each member once: the definition's name is the member's own.
#define PUBLISHED_FIELD(Form, Member) Field<&Form::Member>(#Member)
#define PUBLISHED_METHOD(Form, Member) PublishedMethod<Form>{#Member, &Form::Member}
