#include "AccessibleCaption.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "AccessibleFactory.h"
#include "CaptionView.h"

namespace {

// A label is static text named by what it shows, and its text can be read through the text
// interface as well, character by character with each one's place, as screen readers read text.
// Nothing in it can be selected and it has no caret.
class AccessibleCaption final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleCaption(CaptionView* v) : QAccessibleWidget(v, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return view()->Text();
        return QAccessibleWidget::text(t);
    }
    // The label's own rectangle, its line: the overhang below it is only ink.
    QRect rect() const override
    {
        QRect r = QAccessibleWidget::rect();
        r.setHeight(r.height() - view()->Overhang());
        return r;
    }

    QString text(int startOffset, int endOffset) const override
    {
        return view()->Text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(view()->Text().size()); }
    QRect characterRect(int offset) const override
    {
        const QRect box = view()->CharacterBox(offset);
        return box.isEmpty() ? QRect() : box.translated(view()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = view()->mapFromGlobal(point);
        for (int i = 0; i < characterCount(); ++i)
            if (view()->CharacterBox(i).contains(local))
                return i;
        return -1;
    }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void scrollToSubstring(int, int) override {}

private:
    CaptionView* view() const { return static_cast<CaptionView*>(widget()); }
};

QAccessibleInterface* accessibleCaption(const QString&, QObject* object)
{
    if (auto* v = dynamic_cast<CaptionView*>(object))
        return new AccessibleCaption(v);
    // Null tells Qt that this factory does not handle the object.
    return nullptr;
}

}  // namespace

void InstallAccessibleCaption() { InstallAccessibleFactoryOnce<accessibleCaption>(); }
