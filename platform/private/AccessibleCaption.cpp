/*
 * Lets Qt's accessibility layer present a CaptionView as static text. The factory wraps such a
 * view in an interface that gives the view's text as its name and leaves the overhang out of its
 * rectangle.
 */
#include "AccessibleCaption.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "CaptionView.h"

namespace {

class AccessibleCaption final : public QAccessibleWidget {
public:
    explicit AccessibleCaption(CaptionView* v) : QAccessibleWidget(v, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<CaptionView*>(widget())->Text();
        return QAccessibleWidget::text(t);
    }
    // The label's own rectangle, its line: the overhang below it is only ink.
    QRect rect() const override
    {
        QRect r = QAccessibleWidget::rect();
        r.setHeight(r.height() - static_cast<CaptionView*>(widget())->Overhang());
        return r;
    }
};

QAccessibleInterface* accessibleCaption(const QString&, QObject* object)
{
    if (auto* v = dynamic_cast<CaptionView*>(object))
        return new AccessibleCaption(v);
    // Null tells Qt that this factory does not handle the object.
    return nullptr;
}

}  // namespace

void InstallAccessibleCaption()
{
    // The static's initializer runs once, so repeated calls register one factory.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleCaption);
        return true;
    }();
    (void)installed;
}
