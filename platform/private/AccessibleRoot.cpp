#include "AccessibleRoot.h"

#include <QAccessibleObject>
#include <QGuiApplication>
#include <QWindow>

#include "AccessibleFactory.h"

namespace {

// Qt's application lists its top-level windows but leaves popups out, so a screen reader that
// looks for an open menu in the tree does not find it, though the menu names the application as
// its parent. Here the popups that show follow the other windows.
class AccessibleApplication final : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(openPopups().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QObject*> popups = openPopups();
        return index - windows < popups.size() ? QAccessible::queryAccessibleInterface(popups[index - windows])
                                               : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int window = QAccessibleApplication::indexOfChild(child);
        if (window >= 0 || !child)
            return window;
        const qsizetype popup = openPopups().indexOf(child->object());
        return popup < 0 ? -1 : QAccessibleApplication::childCount() + int(popup);
    }

private:
    static QList<QObject*> openPopups()
    {
        QList<QObject*> popups;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->type() == Qt::Popup && w->isVisible())
                if (QAccessibleInterface* root = w->accessibleRoot(); root && root->object())
                    popups.append(root->object());
        return popups;
    }
};

QAccessibleInterface* accessibleApplication(const QString&, QObject* object)
{
    if (object && object == QCoreApplication::instance())
        return new AccessibleApplication;
    return nullptr;
}

}  // namespace

void InstallAccessibleRoot() { InstallAccessibleFactoryOnce<accessibleApplication>(); }
