// A visible component: a rectangle in its form's client area.
#pragma once

#include "Classes.h"

class QWidget;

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

    QWidget* Widget() const { return widget_; }  // the platform's own access to the toolkit widget

protected:
    // The widget goes into the client area of the owning form, if the owner is one.
    TControl(TComponent* AOwner, QWidget* widget);

private:
    QWidget* widget_;
};
