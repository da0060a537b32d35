// The main window: the character picture, the date line and the clock line, the one-second
// timer and the menu of moods.
#pragma once

#include <chrono>

#include "TDateTime.h"
#include "TForm.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMenuItem.h"
#include "TPopupMenu.h"
#include "TTimer.h"

struct Mood;  // a row of the mood table

// What TForm1 publishes to its form definition, which names them: the components with their
// classes, in the order the definition makes them, and the handlers. Listed here once: the
// fields and handlers of TForm1 and the tables that find them by name are made from these.
#define TFORM1_FIELDS(FIELD)      \
    FIELD(TImage, Image1)         \
    FIELD(TLabel, Label1)         \
    FIELD(TLabel, Label2)         \
    FIELD(TTimer, Timer1)         \
    FIELD(TPopupMenu, PopupMenu1) \
    FIELD(TMenuItem, K1)          \
    FIELD(TMenuItem, K2)          \
    FIELD(TMenuItem, K3)          \
    FIELD(TMenuItem, K4)          \
    FIELD(TMenuItem, K5)          \
    FIELD(TMenuItem, K6)

#define TFORM1_HANDLERS(HANDLER) \
    HANDLER(Timer1Timer)         \
    HANDLER(K1Click)             \
    HANDLER(K2Click)             \
    HANDLER(K3Click)             \
    HANDLER(K4Click)             \
    HANDLER(K5Click)             \
    HANDLER(K6Click)             \
    HANDLER(FormCreate)

class TForm1 : public TForm {
public:
#define TFORM1_DECLARE_FIELD(Class, Name) Class* Name = nullptr;
    TFORM1_FIELDS(TFORM1_DECLARE_FIELD)
#undef TFORM1_DECLARE_FIELD

#define TFORM1_DECLARE_HANDLER(Name) void Name(TObject* Sender);
    TFORM1_HANDLERS(TFORM1_DECLARE_HANDLER)
#undef TFORM1_DECLARE_HANDLER

    explicit TForm1(TComponent* Owner);
    const char* ClassName() const override { return "TForm1"; }

protected:
    // The size lock: the window is always 376 x 155, frame included.
    void WMGetMinMaxInfo(TWMGetMinMaxInfo& Message) override;

    // Puts the component into the field of that name. False when no field has the name, and
    // when the component is not of the field's class (the field is then left empty).
    bool SetField(std::string_view name, TComponent* component) override;
    // The handler of that name, or an empty event when there is none.
    TNotifyEvent MethodAddress(std::string_view name) override;

private:
    // One of the date moods: colour, picture, then the date line in its pattern.
    void ShowMood(const Mood& mood);
    // Writes the date line in the mood's pattern for the time now.
    void WriteDateLine(const Mood& mood, const TDateTime& now);

    // The mood whose date the date line shows (none before the first mood or after a break),
    // and the day it was written for: the clock rewrites it when that day has passed.
    const Mood* dateLineMood_ = nullptr;
    std::chrono::year_month_day dateLineDay_{};
};

extern TForm1* Form1;
