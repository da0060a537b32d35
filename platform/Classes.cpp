/*
 * Keeps the ownership tree consistent from both ends: a component enters its owner's list when
 * constructed and leaves it when destroyed, whichever of the two goes first.
 */
#include "Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner)
{
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        // Cleared before the delete so the child's destructor doesn't search this list; back() is
        // read afresh each round because that destructor may remove siblings.
        last->owner_ = nullptr;
        delete last;
    }
    if (owner_) {
        auto& siblings = owner_->components_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

bool TComponent::SetProperty(const String& property, const String& value)
{
    if (property == "Name") {
        SetName(value);
        return true;
    }
    return false;
}

bool TComponent::SetEvent(const String&, TNotifyEvent) { return false; }

TComponent* TComponent::FindComponent(std::string_view name) const
{
    for (TComponent* c : components_)
        if (c->Name() == name)
            return c;
    return nullptr;
}
