// The bench's reference window: an empty Qt 6 Widgets top-level of porukari's size with a title
// and nothing else, so that start-up time and memory can be set against what Qt itself costs.
// With --label it also shows one line of bold text in a 64-pixel face, the least any clock
// window pays for its fonts (fontconfig's set-up, the font database, one face loaded).
// With --tick it is instead woken at each whole second by a timerfd, as porukari's clock is,
// and paints nothing: the floor of what any Qt program that ticks can cost.
#include <sys/timerfd.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace {

void armForNextSecond(int fd)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    itimerspec at{};
    at.it_value.tv_sec = now.tv_sec + 1;
    timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty window"));
    window.resize(376, 155);
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0) {
        auto* label = new QLabel(QStringLiteral("12:00:00"), &window);
        QFont font = label->font();
        font.setPixelSize(64);
        font.setBold(true);
        label->setFont(font);
        label->move(136, 64);
    }
    if (argc > 1 && std::strcmp(argv[1], "--tick") == 0) {
        const int fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &window);
        QObject::connect(notifier, &QSocketNotifier::activated, [fd] {
            std::uint64_t expirations = 0;
            (void)!read(fd, &expirations, sizeof expirations);
            armForNextSecond(fd);
        });
        armForNextSecond(fd);
    }
    window.show();
    return app.exec();
}
