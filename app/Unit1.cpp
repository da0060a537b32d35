// The main window's handlers.
#include "Unit1.h"

#include "SysUtils.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {}

void TForm1::WMGetMinMaxInfo(TWMGetMinMaxInfo& Message)
{
    Message.MinMaxInfo->ptMinTrackSize = TPoint{376, 155};
    Message.MinMaxInfo->ptMaxTrackSize = TPoint{376, 155};
    Message.MinMaxInfo->ptMaxSize = TPoint{376, 155};
}

void TForm1::Timer1Timer(TObject*)
{
    Label2->SetCaption(FormatDateTime("tt", Now()));
}

void TForm1::K1Click(TObject*) {}
void TForm1::K2Click(TObject*) {}
void TForm1::K3Click(TObject*) {}
void TForm1::K4Click(TObject*) {}
void TForm1::K5Click(TObject*) {}
void TForm1::K6Click(TObject*) {}
void TForm1::FormCreate(TObject*) {}

// The published fields and handlers, which the form definition names.

bool TForm1::SetField(std::string_view name, TComponent* component)
{
    struct Field {
        std::string_view name;
        void (*assign)(TForm1&, TComponent*);
    };
#define FIELD(F) {#F, [](TForm1& f, TComponent* c) { f.F = dynamic_cast<decltype(f.F)>(c); }}
    static constexpr Field fields[] = {FIELD(Image1), FIELD(Label1), FIELD(Label2), FIELD(Timer1), FIELD(PopupMenu1),
                                       FIELD(K1),     FIELD(K2),     FIELD(K3),     FIELD(K4),     FIELD(K5),
                                       FIELD(K6)};
#undef FIELD
    for (const auto& f : fields) {
        if (f.name == name) {
            f.assign(*this, component);
            return true;
        }
    }
    return false;
}

TNotifyEvent TForm1::MethodAddress(std::string_view name)
{
    struct Method {
        std::string_view name;
        void (TForm1::*handler)(TObject*);
    };
    static constexpr Method methods[] = {
        {"Timer1Timer", &TForm1::Timer1Timer}, {"K1Click", &TForm1::K1Click}, {"K2Click", &TForm1::K2Click},
        {"K3Click", &TForm1::K3Click},         {"K4Click", &TForm1::K4Click}, {"K5Click", &TForm1::K5Click},
        {"K6Click", &TForm1::K6Click},         {"FormCreate", &TForm1::FormCreate},
    };
    for (const auto& m : methods)
        if (m.name == name)
            return [this, h = m.handler](TObject* Sender) { (this->*h)(Sender); };
    return {};
}
