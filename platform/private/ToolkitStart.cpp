#include "ToolkitStart.h"

#include <sys/stat.h>

#include <QThreadPool>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AccessibleRoot.h"
#include "Display.h"

namespace {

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

// Without XDG_RUNTIME_DIR (over ssh, under xvfb-run) Qt makes a private runtime directory of
// its own under /tmp and works on; its warning that it did so reads like an error and asks
// nothing of the user.
bool isRuntimeDirNotice(const QString& text)
{
    return text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void holdStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && isRuntimeDirNotice(text))
        return;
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

void PreferX11()
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const bool onWayland = (wayland && *wayland) || (session && std::string(session) == "wayland");
    if (onWayland && !std::getenv("QT_QPA_PLATFORM") && std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "xcb", 0);
}

// Qt's accessibility bridge asks the session bus for the screen reader's bus. Where there is no
// session bus (no address given, and no bus socket in the runtime directory), D-Bus would
// launch one for the X display, which would go on running after the program has ended. An
// address that names no transport makes the question fail instead; where a session bus
// exists, nothing changes.
void NoSessionBusLaunched()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    if (runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode))
        return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

std::unique_ptr<QApplication> StartToolkit()
{
    // WM_CLASS: the instance name is the program's name, the class its capitalised form.
    QCoreApplication::setApplicationName(QStringLiteral("Porukari"));
    // The backing store's shared-memory path waits for the X server on every repaint and
    // wakes Qt's event reader thread each time; for a window this small, sending the
    // pixels costs less. The user's own choice stands.
    setenv("QT_XCB_NO_MITSHM", "1", 0);
    toolkitHandler = qInstallMessageHandler(holdStartupMessage);
    InstallAccessibleRoot();
    auto qt = std::make_unique<QApplication>(qtArgc, qtArgv);
    qInstallMessageHandler(toolkitHandler);
    sayHeldMessages();
    // Qt's painter splits a fill taller than about a hundred rows over the global thread
    // pool, one thread for each processor; here that happens for the window's first paint
    // only, and every such thread keeps its stack and its own heap for the life of the
    // program. One thread does for a window this small.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    return qt;
}
