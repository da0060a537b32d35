// The picture area. It keeps its left and top edge and, with AutoSize, takes the width and
// height of each picture it is given (a picture with no width or height leaves its size).
// The picture is drawn at its natural size from the top-left corner; the area paints no
// background of its own.
#pragma once

#include <memory>

#include "TControl.h"
#include "TPicture.h"

class TImage : public TControl {
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;
    const char* ClassName() const override { return "TImage"; }

    const std::unique_ptr<TPicture> Picture;  // the area's own, for as long as it lives
    bool AutoSize() const { return autoSize_; }
    // Switching AutoSize on takes the size of the picture already there, so the order of the
    // two in a form definition does not matter.
    void SetAutoSize(bool on);

    // "Picture.Resource" names a picture compiled into the program.
    bool SetProperty(const String& property, const String& value) override;
    void SetName(const String& name) override;

private:
    void pictureChanged();
    void fitPicture();  // with AutoSize, takes the picture's size; an empty picture leaves it

    bool autoSize_ = false;
};
