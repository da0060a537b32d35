// The Qt widgets behind the components. A form is a top-level FormWindow whose client area
// is a scroll area; its content, the Canvas, holds the controls at their client coordinates
// and is always as large as the union of their rectangles, so a scroll bar appears for each
// direction in which a control reaches past the client area.
#pragma once

#include <QScrollArea>
#include <QWidget>
#include <functional>

class Canvas final : public QWidget {
public:
    explicit Canvas(QWidget* parent);
    // Resizes the canvas to hold every child; called when a child moves or resizes.
    void UpdateExtent();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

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

private:
    QScrollArea* scroll_;
    Canvas* canvas_;
    QColor clientColor_;
    bool mapped_ = false;
};

// Converts a colour of the class library to Qt's.
QColor ToQColor(unsigned int color);
