#include "AccessibleFormWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollArea>

#include "AccessibleFactory.h"
#include "FormWindow.h"

namespace {

// What assistive technology reads of a form window. The window is a frame named by its caption
// (Qt takes a plain top-level widget for a pane of something else). Qt's own accessible scroll
// area hands out a child past its last one when a screen reader asks for it as the scroll bars
// come and go, and the program dies of it: the client area is shown as a plain pane instead,
// whose children are counted afresh each time.
QAccessibleInterface* AccessibleFormWindow(const QString& className, QObject* object)
{
    if (auto* form = dynamic_cast<FormWindow*>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    if (className != QLatin1String("QScrollArea"))
        return nullptr;
    auto* area = qobject_cast<QScrollArea*>(object);
    if (!area || !dynamic_cast<FormWindow*>(area->parentWidget()))
        return nullptr;
    return new QAccessibleWidget(area, QAccessible::Client);
}

}  // namespace

void InstallAccessibleFormWindow() { InstallAccessibleFactoryOnce<AccessibleFormWindow>(); }
