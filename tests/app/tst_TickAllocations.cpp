// A tick that changes nothing in view allocates nothing: the main window as the program builds
// it and as it opens, where the ones of the seconds lie past the client area's right edge, with
// ticks that come when the test says and a clock that stands still between them. Every
// allocation through operator new on the test's thread is counted while a tick runs.
#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

#include "SysUtils.h"
#include "TApplication.h"
#include "TTickSource.h"
#include "TestSupport.h"
#include "WidgetSupport.h"
#include "Unit1.h"

namespace {

// The clock the program reads: a function without captures, which Now() copies without
// allocating, as it copies no function at all when the program runs.
TDateTime now;

thread_local bool counting = false;
thread_local long allocations = 0;

void* allocate(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The allocations that f makes on this thread.
template <class F>
long AllocationsOf(F&& f)
{
    allocations = 0;
    counting = true;
    f();
    counting = false;
    return allocations;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

class tst_TickAllocations : public QObject {
    Q_OBJECT

    TempDir config_;
    const ScopedFakeTicks ticks_;
    std::function<TDateTime()> systemClock_;

    // Ticks at 10:30:SS of 1996-05-12.
    void tickAt(int second)
    {
        now = TDateTime::FromParts(1996, 5, 12, 10, 30, second);
        Tick();
    }

private slots:
    void initTestCase()
    {
        // The defaults: a 12-hour clock with its mark.
        StartWithDefaultSettings(config_);
        // The counter counts.
        static int* volatile kept = nullptr;
        QCOMPARE(AllocationsOf([] { kept = new int(1); }), 1L);
        delete kept;
    }

    void init()
    {
        Application->SetTitle("ポルカリ");
        now = TDateTime::FromParts(1996, 5, 12, 10, 30, 0);
        systemClock_ = SetNowSource([] { return now; });
        Application->CreateForm(Form1);
        QVERIFY(Form1);
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1->WindowWidget()));
        // The clock's first seconds, in which it meets every digit once.
        for (int second = 1; second <= 20; ++second)
            tickAt(second);
        QApplication::processEvents();
    }

    void cleanup()
    {
        delete Form1;
        Form1 = nullptr;
        SetNowSource(std::move(systemClock_));
    }

    void tickOutOfViewAllocatesNothing_data()
    {
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("shown");

        QTest::newRow("a digit met before") << 21 << "10:30:21 am";
        QTest::newRow("the last digit of the ten") << 29 << "10:30:29 am";
    }

    void tickOutOfViewAllocatesNothing()
    {
        QFETCH(int, second);
        QFETCH(QString, shown);

        tickAt(second - 1);
        // Every repaint that is due is painted at once: once the date line has painted, nothing
        // earlier ticks asked for is pending.
        EventCounter datePaints(Form1->Label1->Widget());
        Form1->Label1->Widget()->update();
        QTRY_VERIFY(datePaints.count > 0);
        // The ones of the seconds lie past the client area's right edge.
        QWidget* clock = Form1->Label2->Widget();
        QWidget* viewport = Form1->ClientWidget()->parentWidget();
        const int onesLeft = QFontMetrics(clock->font()).horizontalAdvance(shown.left(shown.size() - 4));
        QVERIFY(clock->mapTo(viewport, QPoint(onesLeft, 0)).x() >= viewport->width());
        EventCounter repaints(Form1->WindowWidget(), QEvent::UpdateRequest);

        QCOMPARE(AllocationsOf([&] { tickAt(second); }), 0L);
        QCOMPARE(QString::fromStdString(Form1->Label2->Caption()), shown);
        QApplication::processEvents();
        QCOMPARE(repaints.count, 0);
    }
};

QTEST_MAIN(tst_TickAllocations)
#include "tst_TickAllocations.moc"
