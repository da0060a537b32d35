#include "TApplication.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QThreadPool>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Cp932.h"
#include "ErrorBoundary.h"
#include "TFormatSettings.h"
#include "TProfile.h"
#include "private/Display.h"
#include "private/Fonts.h"
#include "private/KeptWindow.h"

namespace {

TApplication theApplication;

// Staying on top needs X11: on a Wayland desktop run through XWayland, unless the user chose
// a platform himself.
void preferX11()
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const bool onWayland = (wayland && *wayland) || (session && String(session) == "wayland");
    if (onWayland && !std::getenv("QT_QPA_PLATFORM") && std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "xcb", 0);
}

// Qt's accessibility bridge asks the session bus for the screen reader's bus. Where there is no
// session bus (no address given, and no bus socket in the runtime directory), D-Bus would
// launch one for the X display, which would go on running after the program has ended. An
// address that names no transport makes the question fail instead; where a session bus
// exists, nothing changes.
void noSessionBusLaunched()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    if (runtime && *runtime && ::stat((String(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode))
        return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// The error box of failures inside handlers, kept from one failure to the next.
QPointer<QMessageBox> errorBox;

// A box with the stop icon and OK, modal for every window of the program.
QMessageBox* newErrorBox(QWidget* owner)
{
    auto* box = new QMessageBox(QMessageBox::Critical, QString(), QString(), QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::ApplicationModal);
    // The main window stays on top of everything; the box must not hide beneath it.
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    new KeptWindow(box);
    return box;
}

void showErrorBox(QMessageBox& box, const QString& caption, const QString& text)
{
    box.setWindowTitle(caption);
    box.setText(text);
    box.exec();
}

int qtArgc = 1;
char qtArg0[] = "porukari";
char* qtArgv[] = {qtArg0, nullptr};

// While the toolkit starts, its messages are held back. When it cannot open a display it ends
// the program with a fatal message and a core dump; then the program says in its own one line
// what is missing and ends instead. Otherwise what was held is said as it would have been.
// Asking the display before the toolkit does would cost every start a connection of its own.
struct HeldMessage {
    QtMsgType type;
    std::string category, file, function;
    int line;
    QString text;
};
std::vector<HeldMessage> heldMessages;
QtMessageHandler toolkitHandler = nullptr;

void sayHeldMessages()
{
    for (const HeldMessage& m : heldMessages) {
        const QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str());
        toolkitHandler(m.type, context, m.text);
    }
    heldMessages.clear();
}

void holdStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        const auto str = [](const char* s) { return std::string(s ? s : ""); };
        heldMessages.push_back({type, str(context.category), str(context.file), str(context.function),
                                context.line, text});
        return;
    }
    if (const auto missing = MissingDisplay()) {
        std::fprintf(stderr, "%s\n", missing->c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    sayHeldMessages();
    toolkitHandler(type, context, text);
}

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
    delete errorBox;
    while (!Components().empty())
        delete Components().back();
    qt_.reset();
}

void TApplication::Initialize(int, char*[])
{
    // The program reads no command line: the toolkit gets the program's name only.
    preferX11();
    noSessionBusLaunched();
    if (!QApplication::instance()) {
        // WM_CLASS: the instance name is the program's name, the class its capitalised form.
        QCoreApplication::setApplicationName(QStringLiteral("Porukari"));
        // The backing store's shared-memory path waits for the X server on every repaint and
        // wakes Qt's event reader thread each time; for a window this small, sending the
        // pixels costs less. The user's own choice stands.
        setenv("QT_XCB_NO_MITSHM", "1", 0);
        toolkitHandler = qInstallMessageHandler(holdStartupMessage);
        qt_ = std::make_unique<QApplication>(qtArgc, qtArgv);
        qInstallMessageHandler(toolkitHandler);
        sayHeldMessages();
        // Qt's painter splits a fill taller than about a hundred rows over the global thread
        // pool, one thread for each processor; here that happens for the window's first paint
        // only, and every such thread keeps its stack and its own heap for the life of the
        // program. One thread does for a window this small.
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    }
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
    // A failure while the box shows (a tick behind it) gets a box of its own on top.
    if (errorBox && errorBox->isVisible()) {
        const std::unique_ptr<QMessageBox> box(newErrorBox(owner));
        showErrorBox(*box, caption, text);
        return;
    }
    // One box for every failure: a box made afresh each time left some memory in the toolkit.
    if (!errorBox || errorBox->parentWidget() != owner) {
        delete errorBox;
        errorBox = newErrorBox(owner);
    }
    showErrorBox(*errorBox, caption, text);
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
    const String text = ApplicationErrorText(e);
    if (!QApplication::instance()) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("アプリケーション エラー"), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
}
