#include "TApplication.h"

#include <dlfcn.h>

#include <QApplication>
#include <QIcon>
#include <QWidget>
#include <cstdio>

#include "Cp932.h"
#include "ErrorBoundary.h"
#include "TFormatSettings.h"
#include "TProfile.h"
#include "private/ErrorBox.h"
#include "private/Fonts.h"
#include "private/ToolkitStart.h"

namespace {

TApplication theApplication;

}  // namespace

TApplication* Application = &theApplication;

TApplication::TApplication() : TComponent(nullptr)
{
    // Failures inside handlers show in the application's error box.
    SetErrorSink([this](const Exception& e) { ShowException(e); });
}

TApplication::~TApplication()
{
    // At exit the toolkit's own globals may already be gone: leave what is left to the system.
    if (qt_) {
        (void)qt_.release();
        ReleaseComponents();
    }
}

void TApplication::shutdown()
{
    // Forms and the error box go before the toolkit they live in.
    DeleteErrorBox();
    while (!Components().empty())
        delete Components().back();
    qt_.reset();
}

void TApplication::Initialize(int, char*[])
{
    // The program reads no command line: the toolkit gets the program's name only.
    PreferX11();
    NoSessionBusLaunched();
    if (!QApplication::instance())
        qt_ = StartToolkit();
    InstallFontSubstitutions();
    FormatSettings = TFormatSettings::FromProfile(TProfile::LoadRegionalSettings());
}

void TApplication::SetTitle(const String& title)
{
    title_ = title;
    for (TComponent* c : Components())
        if (auto* form = dynamic_cast<TForm*>(c))
            form->SetIconName(title_);
}

TForm* TApplication::MainForm() const
{
    for (TComponent* c : Components())
        if (auto* form = dynamic_cast<TForm*>(c); form && form != building_)
            return form;
    return nullptr;
}

void TApplication::takeIcon(const TForm& form)
{
    // The same icon object as the form's window: made again from its resource, it would be
    // decoded a second time at start-up.
    const QWidget* window = form.WindowWidget();
    if (!MainForm() && window->testAttribute(Qt::WA_SetWindowIcon))
        QGuiApplication::setWindowIcon(window->windowIcon());
}

void TApplication::Run()
{
    TForm* mainForm = MainForm();
    if (!mainForm)
        return;
    mainForm->Show();
    QApplication::exec();
    shutdown();
}

void TApplication::ShowException(const Exception& e)
{
    const TForm* mainForm = MainForm();
    QWidget* owner = mainForm ? mainForm->WindowWidget() : nullptr;
    const QString caption = QString::fromStdString(CutToCp932Bytes(title_, 63));
    const QString text = QString::fromStdString(e.Message() + "。");
    ShowErrorBox(owner, caption, text);
}

String ApplicationErrorText(const Exception& e)
{
    String module = "porukari";
    uintptr_t offset = reinterpret_cast<uintptr_t>(e.Address());
    Dl_info info{};
    if (dladdr(e.Address(), &info) && info.dli_fname && info.dli_fbase) {
        module = info.dli_fname;
        if (auto slash = module.rfind('/'); slash != String::npos)
            module = module.substr(slash + 1);
        offset -= reinterpret_cast<uintptr_t>(info.dli_fbase);
    }
    char address[32];
    std::snprintf(address, sizeof address, "%08llX", static_cast<unsigned long long>(offset));
    return FormatMessage("モジュール %s のアドレス %s で例外 %s が発生しました。\n\n%s。",
                         {module, address, e.ClassName(), e.Message()});
}

void TApplication::ShowApplicationError(const Exception& e)
{
    ShowApplicationErrorBox(ApplicationErrorText(e));
}
