#include "TMenuItem.h"

#include <QAction>
#include <QMenu>

#include "ErrorBoundary.h"

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), action_(new QAction)
{
    QObject::connect(action_, &QAction::triggered, [this] {
        // Chosen with the mouse or the keys, the item's menu has closed before it triggers. A
        // screen reader chooses it by triggering it while the menu is still open: the menu then
        // closes as it would, and the handler runs once the screen reader's call has returned,
        // so that an error box it shows does not hold the screen reader up until it is closed.
        bool closed = false;
        for (QObject* shown : action_->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(shown); menu && menu->isVisible()) {
                menu->hide();
                closed = true;
            }
        if (closed)
            QMetaObject::invokeMethod(action_, [this] { Click(); }, Qt::QueuedConnection);
        else
            Click();
    });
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
