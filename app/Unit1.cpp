// The main window's handlers, with the table of moods and the table of day messages.
#include "Unit1.h"

#include "Published.h"
#include "SysUtils.h"
#include "TApplication.h"

TForm1* Form1 = nullptr;

namespace {

// Greetings by day of the month: index 0 is the 1st.
constexpr const char* dayMessages[31] = {
    "今月もガンバロ♪",     "忙しいの？",         "御飯食べた？",         "最近、映画見た？",
    "美味しい物食べたいね", "音楽好き？",         "散歩って気持ちイイ♪", "どの季節が好き？",
    "スポーツしよっっ♪",   "道路混んでるかなぁ", "頑張ってる？",         "のんびりしたいね",
    "友達に電話しょっと♪", "最近、本読んだ？",   "遊園地行きたいっ♪",   "紅茶飲みたいな。",
    "お昼寝中。",           "温泉って好き？",     "誕生日はいつ？",       "公園行こっ！",
    "ひとやすみ♪",         "今度のお休みは？",   "最近、太っちゃった。", "お買物に行きたいな♪",
    "最近、忙しいの？",     "嬉しい事あったの？", "もうすぐ月末だね。",   "銀行、行かなきゃ。",
    "御飯食べてる？",       "今月やり残した事は？", "今月も終わりっっ♪",
};

}  // namespace

// A date mood: its picture, the pattern of its date line, and whether Sundays show red.
struct Mood {
    const char* picture;
    const char* pattern;
    bool redOnSunday;
};

// The moods that show a date, K1 to K5 in the menu's order; the break, K6, shows a notice
// instead and is its own handler below. The first three pictures do not follow the numbers.
static constexpr Mood moods[] = {
    {"2.bmp", "mm/dd (aaa)", true},   // K1 元気！！
    {"3.bmp", "ddddd", true},         // K2 困った･･･
    {"1.bmp", " mmm  d", true},       // K3 あうっ！
    {"4.bmp", "  aaaa", true},        // K4 むかっ！
    {"5.bmp", "ggg ee\"年\"", false},  // K5 ぐぅ･･･: the year of the Japanese era
};

// The colour of a mood's date line for a day: red on a Sunday if the mood marks it, else black.
static TColor DateLineColor(const Mood& mood, const TDateTime& day)
{
    return mood.redOnSunday && day.DayOfWeek() == std::chrono::Sunday ? clRed : clBlack;
}

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {}

void TForm1::WMGetMinMaxInfo(TWMGetMinMaxInfo& Message)
{
    Message.MinMaxInfo->ptMinTrackSize = TPoint{376, 155};
    Message.MinMaxInfo->ptMaxTrackSize = TPoint{376, 155};
    Message.MinMaxInfo->ptMaxSize = TPoint{376, 155};
}

void TForm1::Timer1Timer(TObject*)
{
    const TDateTime now = Now();
    Label2->SetCaption(FormatDateTime("tt", now));
    // A date line must not show yesterday: on the first tick of a new day it is written again,
    // in its mood's colour for the new day.
    if (dateLineMood_ && now.Date() != dateLineDay_) {
        Label1->Font()->SetColor(DateLineColor(*dateLineMood_, now));
        WriteDateLine(*dateLineMood_, now);
    }
}

void TForm1::ShowMood(const Mood& mood)
{
    // One reading of the clock for colour and text, so the two always speak of the same day.
    const TDateTime now = Now();
    Label1->Font()->SetColor(DateLineColor(mood, now));
    // A failed load ends the command here: the new colour stays, the old text and picture too.
    Image1->Picture->LoadFromFile(mood.picture);
    WriteDateLine(mood, now);
}

void TForm1::WriteDateLine(const Mood& mood, const TDateTime& now)
{
    Label1->SetCaption(FormatDateTime(mood.pattern, now));
    dateLineMood_ = &mood;
    dateLineDay_ = now.Date();
}

void TForm1::K1Click(TObject*) { ShowMood(moods[0]); }
void TForm1::K2Click(TObject*) { ShowMood(moods[1]); }
void TForm1::K3Click(TObject*) { ShowMood(moods[2]); }
void TForm1::K4Click(TObject*) { ShowMood(moods[3]); }
void TForm1::K5Click(TObject*) { ShowMood(moods[4]); }

// A break: the notice in red, then its picture.
void TForm1::K6Click(TObject*)
{
    Label1->Font()->SetColor(clRed);
    Label1->SetCaption(" 休憩中。");
    dateLineMood_ = nullptr;
    Image1->Picture->LoadFromFile("6.bmp");
}

// The greeting of the day becomes the program's title, chosen once, as the window is built.
void TForm1::FormCreate(TObject*)
{
    const unsigned day = static_cast<unsigned>(Now().Date().day());  // 1..31
    Application->SetTitle(dayMessages[day - 1]);
}

// The fields and handlers the form definition finds by name, in the order the class declares them.

namespace {

constexpr PublishedField<TForm1> publishedFields[] = {
    PUBLISHED_FIELD(TForm1, Image1),
    PUBLISHED_FIELD(TForm1, Label1),
    PUBLISHED_FIELD(TForm1, Label2),
    PUBLISHED_FIELD(TForm1, Timer1),
    PUBLISHED_FIELD(TForm1, PopupMenu1),
    PUBLISHED_FIELD(TForm1, K1),
    PUBLISHED_FIELD(TForm1, K2),
    PUBLISHED_FIELD(TForm1, K3),
    PUBLISHED_FIELD(TForm1, K4),
    PUBLISHED_FIELD(TForm1, K5),
    PUBLISHED_FIELD(TForm1, K6),
};

constexpr PublishedMethod<TForm1> publishedMethods[] = {
    PUBLISHED_METHOD(TForm1, Timer1Timer),
    PUBLISHED_METHOD(TForm1, K1Click),
    PUBLISHED_METHOD(TForm1, K2Click),
    PUBLISHED_METHOD(TForm1, K3Click),
    PUBLISHED_METHOD(TForm1, K4Click),
    PUBLISHED_METHOD(TForm1, K5Click),
    PUBLISHED_METHOD(TForm1, K6Click),
    PUBLISHED_METHOD(TForm1, FormCreate),
};

}  // namespace

bool TForm1::SetField(std::string_view name, TComponent* component)
{
    return TakeField(*this, publishedFields, name, component);
}

TNotifyEvent TForm1::MethodAddress(std::string_view name)
{
    return FindMethod(*this, publishedMethods, name);
}
