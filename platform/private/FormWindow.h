// A form's top-level window. Its client area is a scroll area whose content, the Canvas, holds
// the controls; a right-button press anywhere in the window, over the controls and the scroll
// bars as well as over bare client area, is the form's to answer.
#pragma once

#include <QScrollArea>
#include <QWidget>
#include <functional>

#include "Canvas.h"

class FormWindow final : public QWidget {
public:
    FormWindow();
    Canvas* canvas() const { return canvas_; }
    QScrollArea* scrollArea() const { return scroll_; }
    void SetClientColor(QColor color);
    bool mapped() const { return mapped_; }  // the window has been mapped once

    std::function<void(QPoint globalPos)> OnContextPress;  // a right-button press anywhere in the window
    std::function<void()> OnFirstMap;                       // the window has been mapped for the first time
    std::function<void()> OnResized;                        // the window's size changed

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    bool contextPress(QMouseEvent* e);

    QScrollArea* scroll_;
    Canvas* canvas_;
    QColor clientColor_;
    bool mapped_ = false;
};
