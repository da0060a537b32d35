// The roots of the class library: TObject, and TComponent, which owns the components made
// with it as owner and destroys them with itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Exceptions.h"

class TObject {
public:
    virtual ~TObject() = default;
    virtual const char* ClassName() const { return "TObject"; }
};

// An event handler: the component that raised the event is passed as Sender.
using TNotifyEvent = std::function<void(TObject* Sender)>;

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const char* ClassName() const override { return "TComponent"; }
    const String& Name() const { return name_; }
    virtual void SetName(const String& name) { name_ = name; }
    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }
    TComponent* FindComponent(std::string_view name) const;

    // Sets a property from the text of a form definition. Returns false when the component has
    // no such property; throws when the value cannot be taken.
    virtual bool SetProperty(const String& property, const String& value);
    // Gives the component the handler of an event a form definition names ("OnTimer").
    // Returns false when the component has no such event; throws when it cannot take it.
    virtual bool SetEvent(const String& event, TNotifyEvent handler);

protected:
    // Forgets the owned components without destroying them (for teardown at process exit).
    void ReleaseComponents() { components_.clear(); }

private:
    String name_;
    TComponent* owner_;
    std::vector<TComponent*> components_;  // owned, destroyed in reverse order of creation
};
