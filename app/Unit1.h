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

class TForm1 : public TForm {
public:
    // The components, in the order the form definition makes them.
    TImage* Image1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TTimer* Timer1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* K1 = nullptr;
    TMenuItem* K2 = nullptr;
    TMenuItem* K3 = nullptr;
    TMenuItem* K4 = nullptr;
    TMenuItem* K5 = nullptr;
    TMenuItem* K6 = nullptr;

    // The handlers the form definition names.
    void Timer1Timer(TObject* Sender);
    void K1Click(TObject* Sender);
    void K2Click(TObject* Sender);
    void K3Click(TObject* Sender);
    void K4Click(TObject* Sender);
    void K5Click(TObject* Sender);
    void K6Click(TObject* Sender);
    void FormCreate(TObject* Sender);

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
