/*
 * Keeps a component's rectangle in its toolkit widget, not in fields of its own, so getters,
 * properties and scaling all work on the widget's current geometry. The widget may be taller than
 * the control by its overhang: Height subtracts it and SetBounds adds it back.
 */
#include "TControl.h"

#include <QWidget>

#include "FormScaling.h"
#include "PropertyText.h"
#include "private/OverhangingWidget.h"

TControl::TControl(TComponent* AOwner, QWidget* widget)
    : TComponent(AOwner),
      widget_(widget),
      overhanging_(dynamic_cast<const OverhangingWidget*>(widget)),
      parent_(dynamic_cast<const TControlParent*>(AOwner))
{
    if (parent_)
        widget_->setParent(parent_->ClientWidget());
    // An empty rectangle until the component is given its bounds: left unsized, showing would
    // size the widget to its hint, and a text widget's hint loads a font before the window maps.
    widget_->resize(0, 0);
    // Qt hides a widget when setParent moves it, so showing comes after.
    widget_->show();
}

TControl::~TControl()
{
    delete widget_;
}

int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y(); }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height() - overhang(); }

int TControl::overhang() const { return overhanging_ ? overhanging_->Overhang() : 0; }

void TControl::SetBounds(int left, int top, int width, int height)
{
    widget_->setGeometry(left, top, std::max(width, 0), std::max(height, 0) + overhang());
}

void TControl::SetName(const String& name)
{
    TComponent::SetName(name);
    widget_->setObjectName(QString::fromStdString(name));
}

bool TControl::SetProperty(const String& property, const String& value)
{
    // Each property changes one value and reads the other three back, so a definition may give
    // them in any order.
    if (property == "Left")
        SetBounds(IntegerFromText(value), Top(), Width(), Height());
    else if (property == "Top")
        SetBounds(Left(), IntegerFromText(value), Width(), Height());
    else if (property == "Width")
        SetBounds(Left(), Top(), IntegerFromText(value), Height());
    else if (property == "Height")
        SetBounds(Left(), Top(), Width(), IntegerFromText(value));
    else
        return TComponent::SetProperty(property, value);
    return true;
}

void TControl::ScaleBy(int numerator, int denominator)
{
    // Edges are scaled, not sizes, so controls that touch still touch. At 3/2, Left 3 and Width 3
    // give edges 5 and 9, hence Width 4; scaling the width itself would give 5.
    const int left = MulDiv(Left(), numerator, denominator);
    const int top = MulDiv(Top(), numerator, denominator);
    const int right = MulDiv(Left() + Width(), numerator, denominator);
    const int bottom = MulDiv(Top() + Height(), numerator, denominator);
    SetBounds(left, top, right - left, bottom - top);
}
