// The reader of files from outside, which pictures and the settings file share: what it opens,
// and how much of a file it reads against its limit, whatever size the file says it has.
#include <QTest>

#include "file_kinds.h"
#include "private/RegularFile.h"

class tst_RegularFile : public QObject {
    Q_OBJECT

private slots:
    // Only a regular file opens; anything else is refused at once, without blocking.
    void opensOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("opens");

        QTest::newRow("regular file") << "file" << true;
        QTest::newRow("symbolic link to a file") << "link to file" << true;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("directory") << "directory" << false;
        QTest::newRow("FIFO without a writer") << "fifo" << false;
        QTest::newRow("FIFO holding bytes") << "fifo with data" << false;
        QTest::newRow("symbolic link to a FIFO") << "link to fifo" << false;
        QTest::newRow("dangling symbolic link") << "dangling link" << false;
        QTest::newRow("endless device") << "/dev/zero" << false;
        QTest::newRow("terminal-like device") << "/dev/tty" << false;
    }

    void opensOnlyRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, opens);
        TempDir dir;
        NameOfKind name;
        QVERIFY(MakeNameOfKind(dir, "name", kind, "abc", name));

        RegularFile file(name.path.c_str());
        QCOMPARE(file.IsOpen(), opens);
        const RegularFile::Contents contents = file.Read(100);
        QCOMPARE(QByteArray::fromStdString(contents.bytes), QByteArray(opens ? "abc" : ""));
        QCOMPARE(contents.readFailed, !opens);
    }

    // Up to the limit a file reads whole; past it, one byte more than the limit tells so.
    void readsUpToOneByteOverTheLimit_data()
    {
        QTest::addColumn<int>("fileBytes");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("read");

        QTest::newRow("empty") << 0 << 10 << 0;
        QTest::newRow("under the limit") << 5 << 10 << 5;
        QTest::newRow("at the limit") << 10 << 10 << 10;
        QTest::newRow("one byte over") << 11 << 10 << 11;
        QTest::newRow("a megabyte over a limit of 10") << (1 << 20) << 10 << 11;
        QTest::newRow("limit 0") << 3 << 0 << 1;
    }

    void readsUpToOneByteOverTheLimit()
    {
        QFETCH(int, fileBytes);
        QFETCH(int, limit);
        QFETCH(int, read);
        TempDir dir;
        QByteArray bytes(fileBytes, '\0');
        for (int i = 0; i < fileBytes; ++i)
            bytes[i] = char('a' + i % 26);
        QVERIFY(dir.Write("file", bytes));

        RegularFile file(dir.NativePath("file").c_str());
        QVERIFY(file.IsOpen());
        QCOMPARE(file.Size(), std::uint64_t(fileBytes));
        const RegularFile::Contents contents = file.Read(static_cast<std::size_t>(limit));
        QCOMPARE(QByteArray::fromStdString(contents.bytes), bytes.left(read));
        QVERIFY(!contents.readFailed);
    }

    // A file whose size says 0 but that holds text, as the files of /proc do: what it holds is
    // read, as far as the limit goes.
    void readsPastTheSizeItSays_data()
    {
        QTest::addColumn<int>("limit");

        QTest::newRow("limit far above what it holds") << (1 << 20);
        QTest::newRow("limit below what it holds") << 8;
    }

    void readsPastTheSizeItSays()
    {
        QFETCH(int, limit);
        RegularFile file("/proc/self/status");
        if (!file.IsOpen())
            QSKIP("no /proc here");
        QCOMPARE(file.Size(), std::uint64_t(0));
        const RegularFile::Contents contents = file.Read(static_cast<std::size_t>(limit));
        QVERIFY(!contents.readFailed);
        QVERIFY(contents.bytes.starts_with("Name:"));
        QVERIFY(contents.bytes.size() <= static_cast<std::size_t>(limit) + 1);
        if (limit == 8)
            QCOMPARE(contents.bytes.size(), std::size_t(9));
        else
            QVERIFY(contents.bytes.find("\nPid:") != std::string::npos);
    }
};

QTEST_GUILESS_MAIN(tst_RegularFile)
#include "tst_RegularFile.moc"
