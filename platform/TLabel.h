// A one-line text on an opaque background of the window's colour. It sizes itself to its
// text: the left and top edges stay, width and height become those of the text (an empty
// label is measured as one blank). Setting the text it already shows does nothing at all.
#pragma once

#include "TControl.h"
#include "TFont.h"

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);
    const char* ClassName() const override { return "TLabel"; }

    const String& Caption() const { return caption_; }  // as it was given, control characters and all
    void SetCaption(const String& caption);
    TFont* Font() { return &font_; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);

    // Loads the font and measures the label, if it has changed since; done at the latest once
    // its window has shown.
    void ResolveFont();

    bool SetProperty(const String& property, const String& value) override;
    void ScaleBy(int numerator, int denominator) override;
    void WindowShown() override { ResolveFont(); }

private:
    void fontChanged();
    void adjustBounds();

    String caption_;
    TFont font_;
    bool autoSize_ = true;
    bool fontPending_ = true;  // the font has changed since it was last loaded
};
