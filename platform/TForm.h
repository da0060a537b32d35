// A top-level window built from a form definition: a frame with caption, a client area of the
// form's colour that scrolls when a component reaches past it, the components, and a menu
// that the right button opens anywhere in the window.
#pragma once

#include <memory>
#include <string_view>

#include "Classes.h"
#include "FormPlacement.h"
#include "TControl.h"
#include "TFont.h"

class QWidget;
class TPopupMenu;

struct TWMGetMinMaxInfo {
    TMinMaxInfo* MinMaxInfo;
};

class TForm : public TComponent, public TControlParent {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;
    const char* ClassName() const override { return "TForm"; }

    // The steps of building a form, in order, which the form reader takes: the window comes
    // into being hidden, with the frame the form's properties ask for; once the components are
    // read, the form resolves its menu and scales for the screen; then its creator runs OnCreate,
    // failures shown in the error box.
    void CreateHandle();
    void Loaded();
    void DoCreate();

    const String& Caption() const { return caption_; }
    void SetCaption(const String& caption);
    TFont* Font() { return &font_; }
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }

    // The outer size (frame included) the window asks for; the size limits bound it.
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The size limits as the window manager gets them, after the form had its say.
    TMinMaxInfo SizeLimits();

    // Shows the window; the first show places it as the definition's Position says.
    void Show();
    void Close();
    bool Visible() const;

    // The application's title is the window's icon name; given before the window exists, it is
    // kept for it.
    void SetIconName(const String& title);

    QWidget* ClientWidget() const override;
    bool WindowMapped() const override;
    QWidget* WindowWidget() const;  // the top-level window

    bool SetProperty(const String& property, const String& value) override;
    bool SetEvent(const String& event, TNotifyEvent handler) override;

    // The published parts of a form class, which the form reader finds by name: its fields,
    // given each component of the definition, and its handlers.
    virtual bool SetField(std::string_view name, TComponent* component);
    virtual TNotifyEvent MethodAddress(std::string_view name);

protected:
    // Asked for the window's size limits before the window is first shown; the record comes
    // filled with the system's values.
    virtual void WMGetMinMaxInfo(TWMGetMinMaxInfo& Message);

private:
    struct Impl;
    void scaleForScreen();

    std::unique_ptr<Impl> d;
    String caption_;
    TFont font_;
    TPopupMenu* popupMenu_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool shown_ = false;
};

// The text height of "0" in a window font of the given character height, as the platform
// measures it on a window: the stock "System" face is a fixed face whose text is 18 pixels
// high at its design height of 13.
int WindowFontTextHeight(const TFont& font, int fontHeight);
