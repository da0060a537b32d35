// A visible component: a rectangle in its parent's client area.
#pragma once

#include "Classes.h"

class QWidget;
class OverhangingWidget;

// What a control needs of the component it lives in, which a form is: where its widget goes,
// and whether the window has shown yet.
class TControlParent {
public:
    virtual QWidget* ClientWidget() const = 0;  // where the controls live (client coordinates)
    virtual bool WindowMapped() const = 0;      // the window has been mapped once

protected:
    ~TControlParent() = default;
};

class TControl : public TComponent {
public:
    ~TControl() override;
    const char* ClassName() const override { return "TControl"; }

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int left, int top, int width, int height);

    bool SetProperty(const String& property, const String& value) override;
    void SetName(const String& name) override;  // also names the widget, for assistive technology

    // Scales the edges (and, in subclasses, the font) for a screen other than the design one.
    virtual void ScaleBy(int numerator, int denominator);
    // Told once, after the parent's window has first shown and painted: work held back so as
    // not to delay the window (loading a font) can be done now.
    virtual void WindowShown() {}

    QWidget* Widget() const { return widget_; }  // the platform's own access to the toolkit widget

protected:
    // The widget goes into the client area of the owner, if the owner is a control parent.
    TControl(TComponent* AOwner, QWidget* widget);

    // Whether the control lives in a window that has not shown yet.
    bool WaitsForWindow() const { return parent_ && !parent_->WindowMapped(); }

private:
    int overhang() const;

    QWidget* widget_;
    const OverhangingWidget* overhanging_;  // the widget, if it paints below the control's rectangle
    const TControlParent* parent_;
};
