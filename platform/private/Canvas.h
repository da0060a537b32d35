// A form's client content: it holds the controls at their client coordinates and is always as
// large as the union of their rectangles (without what a widget paints below its control's), so
// the scroll area around it shows a scroll bar for each direction in which a control reaches past
// the client area.
#pragma once

#include <QWidget>

class Canvas final : public QWidget {
public:
    explicit Canvas(QWidget* parent);
    // Resizes the canvas to hold every child; called when a child moves or resizes.
    void UpdateExtent();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};
