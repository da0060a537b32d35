// The error boundary: a failure inside a handler, of whatever kind, ends the handler and
// reaches the installed sink as a platform exception with the program's message; a menu item's
// handler goes through it without any application object.
#include <QTest>

#include <new>
#include <stdexcept>
#include <vector>

#include "ErrorBoundary.h"
#include "TMenuItem.h"

Q_DECLARE_METATYPE(std::function<void()>)

class tst_ErrorBoundary : public QObject {
    Q_OBJECT

    std::vector<String> caught_;

private slots:
    void init()
    {
        caught_.clear();
        SetErrorSink([this](const Exception& e) { caught_.push_back(e.Message()); });
    }

    void cleanup() { SetErrorSink({}); }

    void failureReachesTheSink_data()
    {
        QTest::addColumn<std::function<void()>>("failure");
        QTest::addColumn<QString>("message");

        QTest::newRow("a platform exception keeps its message")
            << std::function<void()>([] { throw EFOpenError("ファイル 2.bmp は開けません"); })
            << "ファイル 2.bmp は開けません";
        QTest::newRow("a standard exception gives its text")
            << std::function<void()>([] { throw std::out_of_range("out of range"); }) << "out of range";
        QTest::newRow("no memory, in the program's words")
            << std::function<void()>([] { throw std::bad_alloc(); }) << "メモリが足りません";
    }

    void failureReachesTheSink()
    {
        QFETCH(std::function<void()>, failure);
        QFETCH(QString, message);

        bool after = false;
        Dispatch([&] {
            failure();
            after = true;
        });
        QVERIFY(!after);  // the rest of the handler is skipped
        QCOMPARE(caught_.size(), size_t(1));
        QCOMPARE(QString::fromStdString(caught_[0]), message);
    }

    void handlerThatSucceedsReachesNothing()
    {
        int ran = 0;
        Dispatch([&] { ++ran; });
        QCOMPARE(ran, 1);
        QVERIFY(caught_.empty());
    }

    void menuItemGoesThroughTheBoundary()
    {
        TMenuItem item(nullptr);
        item.SetOnClick([](TObject*) { throw Exception("失敗"); });
        item.Click();
        QCOMPARE(caught_, std::vector<String>{"失敗"});
    }
};

QTEST_MAIN(tst_ErrorBoundary)
#include "tst_ErrorBoundary.moc"
