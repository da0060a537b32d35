// A font as the components carry it: face name, character height in pixels, bold or not, colour.
// Changing a setting to a different value tells the owner through OnChange.
#pragma once

#include <functional>

#include "Exceptions.h"
#include "Graphics.h"

class TFont {
public:
    const String& Name() const { return name_; }
    int Height() const { return height_; }  // character height in pixels
    bool Bold() const { return bold_; }
    TColor Color() const { return color_; }

    void SetName(const String& v) { change(name_, v); }
    void SetHeight(int v) { change(height_, v); }
    void SetBold(bool v) { change(bold_, v); }
    void SetColor(TColor v) { change(color_, v); }

    // Sets "Name", "Height", "Style" ("fsBold" or empty) or "Color" from a form definition.
    bool SetProperty(const String& property, const String& value);

    std::function<void()> OnChange;

private:
    template <class T>
    void change(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        if (OnChange)
            OnChange();
    }

    String name_ = "System";
    int height_ = 13;
    bool bold_ = false;
    TColor color_ = clWindowText;
};
