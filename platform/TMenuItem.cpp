/*
 * Ties a menu command to the QAction that stands for it in menus. Triggering the action calls
 * Click, which runs the handler through Dispatch.
 */
#include "TMenuItem.h"

#include <QAction>

#include "ErrorBoundary.h"

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), action_(new QAction)
{
    QObject::connect(action_, &QAction::triggered, [this] { Click(); });
}

TMenuItem::~TMenuItem()
{
    // The action was made without a parent, so the item has to delete it.
    delete action_;
}

void TMenuItem::SetCaption(const String& caption)
{
    // Stored as given; only the action's text is escaped, so "A&B" reaches it as "A&&B".
    caption_ = caption;
    // A menu caption marks its mnemonic with "&"; these captions have none, so keep them literal.
    action_->setText(QString::fromStdString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
}

void TMenuItem::Click()
{
    if (onClick_)
        Dispatch([this] { onClick_(this); });
}

bool TMenuItem::SetProperty(const String& property, const String& value)
{
    if (property == "Caption")
        SetCaption(value);
    else
        return TComponent::SetProperty(property, value);
    return true;
}

bool TMenuItem::SetEvent(const String& event, TNotifyEvent handler)
{
    if (event != "OnClick")
        return TComponent::SetEvent(event, std::move(handler));
    SetOnClick(std::move(handler));
    return true;
}
