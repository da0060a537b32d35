// The bench's reference window: an empty Qt 6 Widgets top-level of porukari's size with a title
// and nothing else, so that start-up time and memory can be set against what Qt itself costs.
// With --label [FAMILY] it also shows one line of bold text in a 64-pixel face (the default
// one, or FAMILY's), the least any clock window pays for its fonts (fontconfig's set-up, the
// font database, one face loaded).
// With --tick it is instead woken at each whole second by a timerfd, as porukari's clock is,
// and paints nothing: the floor of what any Qt program that ticks can cost. With --paint it is
// woken so too and repaints a 200 x 64 rectangle each time, in one colour and the next: the
// floor of a Qt program that repaints a clock's digits each second. With --copy it is woken so
// too and shows each second as porukari's clock does, by one copy inside the X server of a
// digit-sized pixmap the server already holds: the floor of a Qt program whose window shows a
// change every second, counting the X server's work.
// With --form FAMILY PICTURE it is porukari's form made of Qt's own widgets: a frameless scroll
// area on white holding PICTURE at 4, 4, an empty label and a 64-pixel bold clock in FAMILY at
// 136, 64 that shows the time, set each whole second: what the same window costs in plain Qt.
#include <sys/timerfd.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QSocketNotifier>
#include <QTime>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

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

// The rectangle that --paint repaints, where porukari's seconds would be.
const QRect kDigits(136, 64, 200, 64);

// What --copy shows: two pixmaps of a digit's cell (one black, one white), made in the X server
// once, and copied into the window by turns, with no exposure events asked for.
class Copier {
public:
    void Show(QWidget& window, bool black)
    {
        if (!window.windowHandle() || !window.windowHandle()->isExposed())
            return;
        const auto id = static_cast<xcb_window_t>(window.winId());
        if (id != window_) {
            // The X connection is found once for the window, as porukari's clock finds it: asking
            // Qt's native interfaces for it is a look by name.
            auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            c_ = x11 ? x11->connection() : nullptr;
            if (!c_)
                return;
            window_ = id;
            const uint32_t noExposures[] = {0};
            gc_ = xcb_generate_id(c_);
            xcb_create_gc(c_, gc_, id, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
            const xcb_rectangle_t all{0, 0, kCell.width(), kCell.height()};
            for (int i = 0; i < 2; ++i) {
                pixmaps_[i] = xcb_generate_id(c_);
                xcb_create_pixmap(c_, 24, pixmaps_[i], id, kCell.width(), kCell.height());
                const uint32_t colour[] = {i == 0 ? 0x000000u : 0xffffffu};
                xcb_change_gc(c_, gc_, XCB_GC_FOREGROUND, colour);
                xcb_poly_fill_rectangle(c_, pixmaps_[i], gc_, 1, &all);
            }
        }
        xcb_copy_area(c_, pixmaps_[black ? 0 : 1], id, gc_, 0, 0, int16_t(kDigits.x()), int16_t(kDigits.y()),
                      kCell.width(), kCell.height());
        xcb_flush(c_);
    }

private:
    static constexpr QSize kCell{40, 64};
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_gcontext_t gc_ = 0;
    xcb_pixmap_t pixmaps_[2] = {};
};

class Window final : public QWidget {
public:
    bool flip = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(kDigits, flip ? Qt::black : Qt::white);
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("empty window"));
    window.resize(376, 155);
    const bool paint = argc > 1 && std::strcmp(argv[1], "--paint") == 0;
    const bool copy = argc > 1 && std::strcmp(argv[1], "--copy") == 0;
    Copier copier;
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0) {
        auto* label = new QLabel(QStringLiteral("12:00:00"), &window);
        QFont font = label->font();
        if (argc > 2)
            font.setFamily(QString::fromLocal8Bit(argv[2]));
        font.setPixelSize(64);
        font.setBold(true);
        label->setFont(font);
        label->move(136, 64);
    }
    QLabel* clock = nullptr;
    if (argc > 3 && std::strcmp(argv[1], "--form") == 0) {
        auto* area = new QScrollArea(&window);
        area->setFrameShape(QFrame::NoFrame);
        area->setGeometry(window.rect());
        QPalette white = area->viewport()->palette();
        white.setColor(QPalette::Window, Qt::white);
        area->viewport()->setPalette(white);
        auto* canvas = new QWidget;
        canvas->setPalette(white);
        canvas->setAutoFillBackground(true);
        auto* picture = new QLabel(canvas);
        picture->setPixmap(QPixmap(QString::fromLocal8Bit(argv[3])));
        picture->setGeometry(4, 4, 124, 124);
        QFont font;
        font.setFamily(QString::fromLocal8Bit(argv[2]));
        font.setPixelSize(48);
        auto* dateLine = new QLabel(canvas);
        dateLine->setFont(font);
        dateLine->setGeometry(144, 12, 15, 48);
        font.setPixelSize(64);
        font.setBold(true);
        clock = new QLabel(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), canvas);
        clock->setFont(font);
        clock->move(136, 64);
        clock->adjustSize();
        canvas->resize(clock->geometry().right() + 1, 128);
        area->setWidget(canvas);
    }
    if (argc > 1 && (std::strcmp(argv[1], "--tick") == 0 || paint || copy || clock)) {
        const int fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &window);
        QObject::connect(notifier, &QSocketNotifier::activated, [fd, paint, copy, clock, &window, &copier] {
            std::uint64_t expirations = 0;
            (void)!read(fd, &expirations, sizeof expirations);
            if (paint || copy)
                window.flip = !window.flip;
            if (paint)
                window.update(kDigits);
            if (copy)
                copier.Show(window, window.flip);
            if (clock)
                clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
            armForNextSecond(fd);
        });
        armForNextSecond(fd);
    }
    window.show();
    return app.exec();
}
