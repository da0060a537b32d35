// A control's widget that paints below the control's rectangle (a label's descenders past the
// foot of its line): it is that much higher than the control, paints only its ink there, and
// neither the control's bounds nor the canvas's extent count the overhang.
#pragma once

#include <QWidget>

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
