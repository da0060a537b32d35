// The Qt widgets behind the components. A form is a top-level FormWindow whose client area
// is a scroll area; its content, the Canvas, holds the controls at their client coordinates
// and is always as large as the union of their rectangles (without what a widget paints below
// its control's), so a scroll bar appears for each direction in which a control reaches past
// the client area.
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

// A control's widget that paints below the control's rectangle (a label's descenders past the
// foot of its line): it is that much higher than the control, paints only its ink there, and
// neither the control's bounds nor the canvas's extent count the overhang.
class OverhangingWidget : public QWidget {
public:
    int Overhang() const { return overhang_; }

protected:
    // Reaches this far below the control's rectangle, which stays as it is.
    void SetOverhang(int pixels);

private:
    int overhang_ = 0;
};

// How far a control's widget reaches below the control's rectangle.
int OverhangOf(const QWidget* w);

// Converts a colour of the class library to Qt's.
QColor ToQColor(unsigned int color);
