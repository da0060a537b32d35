// One command of a menu: a caption and the handler that choosing it runs.
#pragma once

#include "Classes.h"

class QAction;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;
    const char* ClassName() const override { return "TMenuItem"; }

    const String& Caption() const { return caption_; }
    void SetCaption(const String& caption);
    const TNotifyEvent& OnClick() const { return onClick_; }
    void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }
    // Runs the handler as choosing the item does, failures shown in the error box.
    void Click();

    bool SetProperty(const String& property, const String& value) override;
    bool SetEvent(const String& event, TNotifyEvent handler) override;
    QAction* Action() const { return action_; }

private:
    String caption_;
    TNotifyEvent onClick_;
    QAction* action_;
};
