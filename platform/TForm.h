// A top-level window built from a form definition: a frame with caption, a client area of the
// form's colour that scrolls when a component reaches past it, the components, and a menu
// that the right button opens anywhere in the window.
#pragma once

#include <memory>
#include <string_view>

#include "Classes.h"
#include "TFont.h"

class QWidget;
class TPopupMenu;
struct FormObject;

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// The size limits the window manager is given: outer sizes, frame included.
struct TMinMaxInfo {
    TPoint ptReserved;
    TPoint ptMaxSize;       // the size of a maximised window
    TPoint ptMaxPosition;   // where a maximised window goes
    TPoint ptMinTrackSize;  // the smallest size a border drag reaches
    TPoint ptMaxTrackSize;  // the largest size a border drag reaches
};

struct TWMGetMinMaxInfo {
    TMinMaxInfo* MinMaxInfo;
};

class TForm : public TComponent {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;
    const char* ClassName() const override { return "TForm"; }

    // Builds the window from the definition compiled in as ":/<class name>.dfm", then runs
    // OnCreate. A failure while building throws EReadError naming component and property.
    void Create();
    void CreateFrom(std::string_view definitionText);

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

    // The application's title is the window's icon name.
    void SetIconName(const String& title);
    // The definition's icon, a resource name; empty for a form without one.
    const String& IconResource() const { return iconResource_; }

    QWidget* ClientWidget() const;  // where the controls live (client coordinates)
    QWidget* WindowWidget() const;  // the top-level window

    bool SetProperty(const String& property, const String& value) override;

protected:
    // Asked for the window's size limits before the window is first shown; the record comes
    // filled with the system's values.
    virtual void WMGetMinMaxInfo(TWMGetMinMaxInfo& Message);

    // The published parts of a form class: its fields and its handlers, found by name.
    virtual bool SetField(std::string_view name, TComponent* component);
    virtual TNotifyEvent MethodAddress(std::string_view name);

private:
    struct Impl;
    void readObject(const FormObject& object);
    void readComponent(const FormObject& object, TComponent* parent);
    void setComponentProperty(TComponent* component, const String& property, const String& value);
    void scaleForScreen();
    void setSizeHints(const TMinMaxInfo& limits);
    void placeAtFirstShow();
    void keepOuterSize(bool firstMap);

    std::unique_ptr<Impl> d;
    String caption_;
    String iconResource_;
    TFont font_;
    TPopupMenu* popupMenu_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool shown_ = false;
};

// The text height of "0" in a window font of the given character height, as the platform
// measures it on a window: the stock "System" face is a fixed face whose text is 18 pixels
// high at its design height of 13.
int WindowFontTextHeight(const TFont& font, int fontHeight);
