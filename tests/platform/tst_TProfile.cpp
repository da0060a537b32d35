// The regional settings file: the profile's reading rules, numbers as the old reader took them,
// UTF-8 and Shift-JIS files, where the file is looked up, and files that try to break it.
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <climits>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "TFormatSettings.h"
#include "TProfile.h"
#include "TestSupport.h"
#include "file_kinds.h"

namespace {

// The view owns nothing, so the byte array must outlive its use. The size is passed explicitly
// because the test files may hold NUL bytes, where a view built from the bare pointer would stop
// at the first one.
std::string_view View(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

// The value of key in [intl] in UTF-8, or "<none>" when there is none.
QByteArray Intl(const TProfile& profile, std::string_view key)
{
    const auto value = profile.ReadString("intl", key);
    return value ? QByteArray(value->data(), static_cast<qsizetype>(value->size())) : QByteArray("<none>");
}

}  // namespace

// Every settings file a test reads is also a seed for the fuzzer of settings files.
const QByteArray& Seed(const QByteArray& file)
{
    // The argument comes back by reference, so a call can wrap an expression in place. A temporary
    // passed in lives only to the end of the full expression, so don't bind the result to a name
    // unless the argument has one. The files of capsLongFiles, up to four megabytes, are written
    // without coming through here.
    KeepFuzzSeed("fuzz_profile", file);
    return file;
}

// Qt Test runs the private slots in the order they are declared. A slot named with _data fills a
// table, and the slot of the same name then runs once for each row, fetching the columns by name.
// No state is kept between tests: a test that needs files or environment variables sets them up in
// local objects.
class tst_TProfile : public QObject {
    Q_OBJECT

private slots:
    void readsValues_data()
    {
        // The cells are wrapped in QByteArray on purpose: Qt Test stores a bare string literal as
        // a QString, which would not match the column's type. The values in a row must follow the
        // order of the columns.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");  // "<none>": no such value

        QTest::newRow("plain") << QByteArray("[intl]\nsTime=.\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        QTest::newRow("section name ignores case") << QByteArray("[INTL]\nsTime=.\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        QTest::newRow("key name ignores case") << QByteArray("[intl]\nSTIME=.\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        QTest::newRow("asked in any case") << QByteArray("[intl]\nsTime=.\n") << QByteArray("InTl") << QByteArray("stime") << QByteArray(".");
        QTest::newRow("blanks around the section name") << QByteArray(" [ intl ] \nsTime=.\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        QTest::newRow("blanks and tabs around the key") << QByteArray("[intl]\n \tsTime \t= .\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        QTest::newRow("value trimmed") << QByteArray("[intl]\ns1159=  am \t\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("am");
        // Only space and tab count as blanks. A trim built on isspace() or QByteArray::trimmed()
        // would also take \f and \v away and fail here.
        QTest::newRow("form feed and vertical tab are no blanks") << QByteArray("[intl]\ns1159= \fam\v \n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("\fam\v");
        QTest::newRow("blank inside the value stays") << QByteArray("[intl]\ns1159=a m\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("a m");
        // The order is trim, then unquote, with no second trim: the text after the equals sign is
        // first cut to "\" am \"", then loses its quotes and keeps the blanks that were inside
        // them.
        QTest::newRow("double quotes go, blanks in them stay") << QByteArray("[intl]\ns1159= \" am \" \n") << QByteArray("intl") << QByteArray("s1159") << QByteArray(" am ");
        QTest::newRow("two quotes are the empty value") << QByteArray("[intl]\ns1159=\"\"\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("");
        // This one character is both the first and the last of the value, so unquoting needs a
        // length of at least two before it compares the ends.
        QTest::newRow("one quote alone stays") << QByteArray("[intl]\ns1159=\"\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("\"");
        QTest::newRow("quote at the start only stays") << QByteArray("[intl]\ns1159=\"am\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("\"am");
        QTest::newRow("quotes inside stay") << QByteArray("[intl]\ns1159=a\"m\"\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("a\"m\"");
        QTest::newRow("single quotes stay") << QByteArray("[intl]\ns1159='am'\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("'am'");
        QTest::newRow("empty value") << QByteArray("[intl]\ns1159=\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("");
        // The line is split at its first equals sign only, so the key is sShortDate and the rest,
        // "a=b", is the value.
        QTest::newRow("equals sign in the value") << QByteArray("[intl]\nsShortDate=a=b\n") << QByteArray("intl") << QByteArray("sShortDate") << QByteArray("a=b");
        QTest::newRow("semicolon inside a value stays") << QByteArray("[intl]\ns1159=am;pm\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("am;pm");
        QTest::newRow("comment line") << QByteArray("[intl]\n;s1159=x\ns1159=am\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("am");
        QTest::newRow("indented comment line") << QByteArray("[intl]\n  ;s1159=x\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("<none>");
        QTest::newRow("comment after the section name") << QByteArray("[intl] ; dates\nsTime=.\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        QTest::newRow("blank lines") << QByteArray("\n\n[intl]\n\n \t\nsTime=.\n\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        // A line without an equals sign makes no key at all, not a key with an empty value; with
        // the latter this row would read "".
        QTest::newRow("line without equals is ignored") << QByteArray("[intl]\nsTime\nsDate=-\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray("<none>");
        QTest::newRow("empty key is ignored") << QByteArray("[intl]\n=x\n") << QByteArray("intl") << QByteArray("") << QByteArray("<none>");
        QTest::newRow("keys before any section belong nowhere") << QByteArray("sTime=.\n[intl]\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray("<none>");
        QTest::newRow("missing section") << QByteArray("[windows]\nsTime=.\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray("<none>");
        QTest::newRow("missing key") << QByteArray("[intl]\nsDate=-\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray("<none>");
        QTest::newRow("key of another section") << QByteArray("[intl]\nsDate=-\n[other]\nsTime=.\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray("<none>");
        QTest::newRow("first of repeated keys wins") << QByteArray("[intl]\nsTime=.\nsTime=-\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        QTest::newRow("first wins over another case") << QByteArray("[intl]\nsTime=.\nSTIME=-\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        QTest::newRow("repeated section adds keys") << QByteArray("[intl]\nsDate=-\n[x]\n[INTL]\nsTime=.\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        // The first value wins across the whole file, not just within one block: the second [intl]
        // may add new keys, as in the row before, but can't replace one that is already there.
        QTest::newRow("repeated section keeps the first value") << QByteArray("[intl]\nsTime=.\n[intl]\nsTime=-\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        QTest::newRow("section without closing bracket") << QByteArray("[intl\nsTime=.\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        // "[]" opens a real section whose name is empty. That differs from keys standing before
        // any section header, which are dropped.
        QTest::newRow("empty section name") << QByteArray("[]\nsTime=.\n") << QByteArray("") << QByteArray("sTime") << QByteArray(".");
        QTest::newRow("CR LF line ends") << QByteArray("[intl]\r\nsTime=.\r\nsDate=-\r\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        QTest::newRow("lone CR line ends") << QByteArray("[intl]\rsDate=-\rsTime=.") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        // The first CR ends the header line, and the CR LF after it ends an empty one. A reader
        // that took CR CR LF as one line end would give the same value, but no stray CR may stick
        // to the "." in either case.
        QTest::newRow("CR CR LF is an empty line between") << QByteArray("[intl]\r\r\nsTime=.\r\r\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        QTest::newRow("no line end at the end") << QByteArray("[intl]\nsTime=.") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        // Literals with a NUL inside need their length spelled out, or QByteArray would stop at
        // the first NUL and the row would test a shorter file. Here it is 7 bytes for "[intl]\n",
        // 6 for "sTime=", 5 for the value with its two NULs and 1 for the line end: 19. Count
        // again when changing such a row.
        QTest::newRow("a value ends at its first NUL") << QByteArray("[intl]\nsTime=a\0b\0c\n", 19) << QByteArray("intl") << QByteArray("sTime") << QByteArray("a");
        QTest::newRow("a NUL first leaves the value empty") << QByteArray("[intl]\nsTime=\0:\n", 16) << QByteArray("intl") << QByteArray("sTime") << QByteArray("");
        // The cut at the NUL comes before the trim: " am \0pm" becomes " am " and then "am".
        // Trimming first would leave the blank before the NUL in the value.
        QTest::newRow("blanks before the NUL are trimmed") << QByteArray("[intl]\ns1159= am \0pm\n", 21) << QByteArray("intl") << QByteArray("s1159") << QByteArray("am");
        // The cut also comes before unquoting. What is left is "\"am", which has no closing quote,
        // so the opening one stays.
        QTest::newRow("a quote past the NUL closes nothing") << QByteArray("[intl]\ns1159=\"am\0\"\n", 19) << QByteArray("intl") << QByteArray("s1159") << QByteArray("\"am");
        // Lines are split over the whole buffer, NULs included. If the file were handled as a C
        // string, it would end at sDate and sTime would be missing.
        QTest::newRow("a NUL ends only its own value") << QByteArray("[intl]\nsDate=\0\nsTime=.\n", 23) << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        QTest::newRow("other control characters stay") << QByteArray("[intl]\nsTime=\x08\x1b\x0b\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray("\x08\x1b\x0b");

        // Encodings.
        QTest::newRow("UTF-8") << QByteArray("[intl]\ns1159=午前\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("午前");
        // The mark has to be dropped before the lines are read; otherwise the first line would not
        // begin with a bracket and the section would not be found.
        QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xEF\xBB\xBF[intl]\ns1159=午前\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("午前");
        QTest::newRow("Shift-JIS 午前")  // 午 = 8C DF, 前 = 91 4F
            << QByteArray("[intl]\r\ns1159=\x8C\xDF\x91\x4F\r\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("午前");
        // Trail bytes can fall in the ASCII range: 5B alone is "[" and 5C in the next row is "\\".
        // Each must be decoded together with its lead byte, so that the value comes out as one
        // character.
        QTest::newRow("Shift-JIS trail byte that looks like a bracket")  // ー = 81 5B
            << QByteArray("[intl]\ns1159=\x81\x5B\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("ー");
        QTest::newRow("Shift-JIS trail byte that looks like a backslash")  // 表 = 95 5C
            << QByteArray("[intl]\ns1159=\x95\x5C\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("表");
        // These are single-byte characters: five bytes in, five characters out, each three bytes
        // long in UTF-8. The voiced sound marks (DE) stay separate characters and are not merged
        // with the letter before them.
        QTest::newRow("Shift-JIS half-width katakana")  // ｺﾞｾﾞﾝ
            << QByteArray("[intl]\ns1159=\xBA\xDE\xBE\xDE\xDD\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("ｺﾞｾﾞﾝ");
        QTest::newRow("Shift-JIS value in quotes")
            << QByteArray("[intl]\ns2359=\"\x8C\xDF\x8C\xE3 \"\n") << QByteArray("intl") << QByteArray("s2359") << QByteArray("午後 ");
        // B1 can't start a UTF-8 sequence, so the file as a whole is taken as Shift-JIS. Plain
        // ASCII such as "pm" reads the same in both encodings, so the other lines lose nothing.
        QTest::newRow("one Shift-JIS byte makes the whole file Shift-JIS")
            << QByteArray("[intl]\ns1159=\xB1\ns2359=pm\n") << QByteArray("intl") << QByteArray("s2359") << QByteArray("pm");
        // The byte order mark settles the encoding, so there is no falling back to Shift-JIS. 8C
        // and DF each become U+FFFD, which is EF BF BD in UTF-8; read as Shift-JIS the pair would
        // be 午.
        QTest::newRow("after the mark, Shift-JIS bytes are marked")
            << QByteArray("\xEF\xBB\xBF[intl]\ns1159=\x8C\xDF\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD");
        QTest::newRow("bytes valid in neither encoding")
            << QByteArray("[intl]\ns1159=\x80\xFF\ns2359=pm\n") << QByteArray("intl") << QByteArray("s1159") << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD");
        // 81 asks for a second byte, but the line feed is no valid trail byte and must not be
        // swallowed. If it were, the two lines would run together and sTime would become part of
        // the value of s1159.
        QTest::newRow("bad lead byte keeps the line end after it")
            << QByteArray("[intl]\ns1159=\x81\nsTime=.\n") << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        // The byte 89 is not valid UTF-8 here, so this file also goes the Shift-JIS way. The NULs
        // before the header must not end the reading, and the length of 32 keeps them and the
        // settings behind them in the literal.
        QTest::newRow("binary garbage before the section")  // the start of a PNG file
            << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\n[intl]\nsTime=.\n", 32) << QByteArray("intl") << QByteArray("sTime") << QByteArray(".");
        QTest::newRow("empty file") << QByteArray() << QByteArray("intl") << QByteArray("sTime") << QByteArray("<none>");
    }

    void readsValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        // The fetched variable file stays alive to the end of the test, longer than the profile
        // made from it.
        const TProfile profile = TProfile::FromBytes(View(Seed(file)));
        const auto read = profile.ReadString(View(section), View(key));
        QCOMPARE(read ? QByteArray(read->data(), static_cast<qsizetype>(read->size())) : QByteArray("<none>"), value);
    }

    void readsNumbers_data()
    {
        QTest::addColumn<QByteArray>("line");  // the line in [intl]
        // No row has 5 as its written number, so a result of 5 can only be the default.
        QTest::addColumn<int>("number");       // read with the default 5

        QTest::newRow("digit") << QByteArray("iTime=1") << 1;
        QTest::newRow("zero") << QByteArray("iTime=0") << 0;
        QTest::newRow("leading digits") << QByteArray("iTime=1x") << 1;
        // Text that is there but has no leading digits gives 0, not the default. The default is
        // for a missing key or an empty value, as the last two rows show.
        QTest::newRow("no digits is 0") << QByteArray("iTime=x") << 0;
        QTest::newRow("blanks trimmed") << QByteArray("iTime= 2 ") << 2;
        QTest::newRow("leading zeros") << QByteArray("iTime=007") << 7;
        QTest::newRow("decimal point ends the number") << QByteArray("iTime=1.5") << 1;
        // Reading stops at the first character that is no digit: the 0 is taken, the x ends the
        // number. There is no base prefix.
        QTest::newRow("hexadecimal is 0") << QByteArray("iTime=0x10") << 0;
        QTest::newRow("minus sign") << QByteArray("iTime=-1") << -1;
        QTest::newRow("plus sign") << QByteArray("iTime=+3") << 3;
        QTest::newRow("sign alone is 0") << QByteArray("iTime=-") << 0;
        // A digit must follow the sign directly. The blank ends the number before it has begun, so
        // the result is 0 and not -1.
        QTest::newRow("blank after the sign is 0") << QByteArray("iTime=- 1") << 0;
        QTest::newRow("in quotes") << QByteArray("iTime=\"1\"") << 1;
        QTest::newRow("full-width digit is no digit") << QByteArray("iTime=１") << 0;
        QTest::newRow("largest int") << QByteArray("iTime=2147483647") << INT_MAX;
        QTest::newRow("smallest int") << QByteArray("iTime=-2147483648") << INT_MIN;
        // One more than INT_MAX, so the number stays at the limit instead of wrapping round to
        // INT_MIN.
        QTest::newRow("beyond int clamps") << QByteArray("iTime=2147483648") << INT_MAX;
        QTest::newRow("below int clamps") << QByteArray("iTime=-99999999999") << INT_MIN;
        // A thousand digits overflow any built-in integer type, so reading into a wider type and
        // clamping at the end is not enough: the limit has to hold while the digits are being
        // added up.
        QTest::newRow("a thousand digits clamp") << "iTime=" + QByteArray(1000, '9') << INT_MAX;
        QTest::newRow("empty value keeps the default") << QByteArray("iTime=") << 5;
        QTest::newRow("missing key keeps the default") << QByteArray("iTLZero=1") << 5;
    }

    void readsNumbers()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, number);
        // The byte array is a temporary that is gone after this statement, yet the profile is read
        // on the next one. FromBytes therefore has to keep its own copy of whatever it needs
        // later.
        const TProfile profile = TProfile::FromBytes(View(Seed("[intl]\n" + line + "\n")));
        QCOMPARE(profile.ReadInteger("intl", "iTime", 5), number);
    }

    void loadsFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("s1159");

        QTest::newRow("UTF-8") << QByteArray("[intl]\ns1159=午前\n") << QByteArray("午前");
        QTest::newRow("Shift-JIS with CR LF") << QByteArray("[intl]\r\ns1159=\x8C\xDF\x91\x4F\r\n") << QByteArray("午前");
        QTest::newRow("empty file") << QByteArray() << QByteArray("<none>");
    }

    void loadsFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, s1159);
        TempDir dir;
        // The reading rules are covered by readsValues through FromBytes; these few rows check
        // that the same bytes give the same values when they come from disk through Load.
        QVERIFY(dir.Write("win.ini", Seed(file)));
        QCOMPARE(Intl(TProfile::Load(dir.NativePath("win.ini")), "s1159"), s1159);
    }

    // Names that are no regular file give an empty profile, at once: none of them is read.
    void refusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");

        QTest::newRow("missing file") << "missing";
        QTest::newRow("directory") << "directory";
        QTest::newRow("FIFO without a writer") << "fifo";
        QTest::newRow("FIFO holding settings") << "fifo with data";
        QTest::newRow("symbolic link to a FIFO") << "link to fifo";
        QTest::newRow("dangling symbolic link") << "dangling link";
        QTest::newRow("endless device") << "/dev/zero";
        QTest::newRow("terminal-like device") << "/dev/tty";
    }

    void refusesWhatIsNoFile()
    {
        QFETCH(QString, kind);
        TempDir dir;
        NameOfKind name;
        QVERIFY(MakeNameOfKind(dir, "win.ini", kind, "[intl]\nsTime=.\n", name));
        const TProfile profile = TProfile::Load(name.path);
        QCOMPARE(Intl(profile, "sTime"), QByteArray("<none>"));
    }

    void followsLinkToAFile()
    {
        TempDir dir;
        QVERIFY(dir.Write("real.ini", QByteArray("[intl]\nsTime=.\n")));
        // The counterpart of the link to a FIFO above: a link is followed, and what it points to
        // decides whether the file is read.
        QCOMPARE(symlink(dir.NativePath("real.ini").c_str(), dir.NativePath("win.ini").c_str()), 0);
        QCOMPARE(Intl(TProfile::Load(dir.NativePath("win.ini")), "sTime"), QByteArray("."));
    }

    void unreadableFileGivesNothing()
    {
        // Permission bits don't stop root, so the file with mode 0 would still be read and the
        // comparison below would fail.
        if (geteuid() == 0) QSKIP("root reads any file");
        TempDir dir;
        QVERIFY(dir.Write("win.ini", QByteArray("[intl]\nsTime=.\n")));
        QCOMPARE(chmod(dir.NativePath("win.ini").c_str(), 0), 0);
        QCOMPARE(Intl(TProfile::Load(dir.NativePath("win.ini")), "sTime"), QByteArray("<none>"));
    }

    // A file longer than the cap is read up to the end of its last whole line within the cap;
    // nothing after it, and no half line, comes through.
    void capsLongFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("s1159");
        QTest::addColumn<QByteArray>("s2359");
        QTest::addColumn<QByteArray>("sTime");

        const int cap = static_cast<int>(TProfile::MaxFileBytes);
        // head is 16 bytes: 7 for the section line, 9 for "s1159=am\n". fillTo(n) adds n - 16
        // bytes, made of the semicolon, n - 18 dashes and the line end, so head and filler
        // together are n bytes long. It counts on head standing before it and on n being at least
        // 18.
        const QByteArray head = "[intl]\ns1159=am\n";
        // A comment line that fills the file up to byte n (its line end is byte n - 1).
        const auto fillTo = [&](int n) { return ";" + QByteArray(n - head.size() - 2, '-') + "\n"; };

        // "s2359=pm\n" is 9 bytes, so after cap - 9 its line end is the last byte within the cap.
        // The sTime line starts at the first byte past it and is lost.
        QTest::newRow("line ending on the last byte of the cap is kept")
            << head + fillTo(cap - 9) + "s2359=pm\n" + "sTime=.\n" << QByteArray("am") << QByteArray("pm") << QByteArray("<none>");
        // Only the first four bytes, "s235", lie within the cap. The cut goes back to the end of
        // the comment line.
        QTest::newRow("line across the cap is dropped whole")
            << head + fillTo(cap - 4) + "s2359=pm\n" + "sTime=.\n" << QByteArray("am") << QByteArray("<none>") << QByteArray("<none>");
        // The 8 bytes of "s2359=pm" all fit, but the line end does not. Within the cap nothing
        // shows that the value is complete, so the line is dropped.
        QTest::newRow("line whose end is the first byte past the cap is dropped")
            << head + fillTo(cap - 8) + "s2359=pm\n" << QByteArray("am") << QByteArray("<none>") << QByteArray("<none>");
        QTest::newRow("file exactly at the cap is read whole")
            << head + fillTo(cap - 9) + "s2359=pm" << QByteArray("am") << QByteArray("pm") << QByteArray("<none>");
        QTest::newRow("line of a megabyte")
            << head + "s2359=" + QByteArray(1 << 20, 'x') + "\nsTime=.\n" << QByteArray("am") << QByteArray("<none>") << QByteArray("<none>");
        // There is no line end to cut back to within the cap, so nothing of the file is kept.
        QTest::newRow("a megabyte without a line end") << QByteArray(1 << 20, '[') << QByteArray("<none>") << QByteArray("<none>") << QByteArray("<none>");
        QTest::newRow("Shift-JIS file cut at a line, not inside a character")
            << "[intl]\ns1159=\x8C\xDF\x91\x4F\n" + fillTo(cap - 6) + "s2359=\x8C\xE3\x8C\xE3\n"
            << QByteArray("午前") << QByteArray("<none>") << QByteArray("<none>");
        // 8 bytes times 2^19 is 4194304 bytes. The many repeated sections up to the cap must be
        // read without trouble, while the last [intl] lies far beyond it.
        QTest::newRow("four megabytes of short sections")
            << head + QByteArray("[a]\nb=c\n").repeated(1 << 19) + "[intl]\nsTime=.\n" << QByteArray("am") << QByteArray("<none>") << QByteArray("<none>");
    }

    void capsLongFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, s1159);
        QFETCH(QByteArray, s2359);
        QFETCH(QByteArray, sTime);
        TempDir dir;
        QVERIFY(dir.Write("win.ini", file));
        const TProfile profile = TProfile::Load(dir.NativePath("win.ini"));
        QCOMPARE(Intl(profile, "s1159"), s1159);
        QCOMPARE(Intl(profile, "s2359"), s2359);
        QCOMPARE(Intl(profile, "sTime"), sTime);
    }

    // Which win.ini counts: $XDG_CONFIG_HOME (else ~/.config), then each of $XDG_CONFIG_DIRS.
    // In the columns "@" stands for the test's directory; each place's win.ini sets sTime to the
    // place's name, so the value read tells which file was loaded.
    void findsTheSettingsFile_data()
    {
        QTest::addColumn<QString>("configHome");  // "<unset>" unsets the variable
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("configDirs");
        QTest::addColumn<QStringList>("places");  // "kind:dir", each with a win.ini of that kind
        QTest::addColumn<QString>("found");       // the directory whose win.ini wins, "" for none
        QTest::addColumn<QByteArray>("sTime");    // read from it

        const QString unset = "<unset>";
        const QString dirs = "@/sys1:@/sys2";
        // Files also lie in the places that come later, so the row fails if the order of the
        // search changes.
        QTest::newRow("config home first") << "@/cfg" << "@/home" << dirs << QStringList{"file:cfg", "file:home/.config", "file:sys1"} << "@/cfg" << QByteArray("cfg");
        QTest::newRow("unset config home is ~/.config") << unset << "@/home" << dirs << QStringList{"file:home/.config", "file:sys1"} << "@/home/.config" << QByteArray(".config");
        QTest::newRow("empty config home is ~/.config") << "" << "@/home" << dirs << QStringList{"file:home/.config", "file:sys1"} << "@/home/.config" << QByteArray(".config");
        // The file cfg/win.ini does exist under the current directory, so a lookup that accepted
        // the relative name would read "cfg" instead of "sys1".
        QTest::newRow("relative config home is ignored") << "cfg" << "@/home" << dirs << QStringList{"file:cfg", "file:sys1"} << "@/sys1" << QByteArray("sys1");
        QTest::newRow("no home at all") << unset << unset << dirs << QStringList{"file:sys2"} << "@/sys2" << QByteArray("sys2");
        QTest::newRow("system dirs in their order") << "@/cfg" << "@/home" << dirs << QStringList{"file:sys1", "file:sys2"} << "@/sys1" << QByteArray("sys1");
        QTest::newRow("first system dir that has one") << "@/cfg" << "@/home" << dirs << QStringList{"file:sys2"} << "@/sys2" << QByteArray("sys2");
        // The list splits into two empty entries, @/sys2 and one more empty entry. The empty ones
        // must not be taken as the current directory or the root.
        QTest::newRow("empty entries are skipped") << "@/cfg" << "@/home" << "::@/sys2:" << QStringList{"file:sys2"} << "@/sys2" << QByteArray("sys2");
        QTest::newRow("relative system dir is ignored") << "@/cfg" << "@/home" << "sys1:@/sys2" << QStringList{"file:sys1", "file:sys2"} << "@/sys2" << QByteArray("sys2");
        QTest::newRow("no file anywhere gives defaults") << "@/cfg" << "@/home" << dirs << QStringList{} << "" << QByteArray("<none>");
        // The search stops at the first win.ini that exists, whatever its kind; only then does
        // loading find that it can't be read. The path is therefore @/cfg with no values, and sys1
        // is not tried.
        QTest::newRow("directory named win.ini wins, with defaults") << "@/cfg" << "@/home" << dirs << QStringList{"dir:cfg", "file:sys1"} << "@/cfg" << QByteArray("<none>");
        QTest::newRow("FIFO named win.ini wins, with defaults") << "@/cfg" << "@/home" << dirs << QStringList{"fifo:cfg", "file:sys1"} << "@/cfg" << QByteArray("<none>");
        // Whether something exists is asked of the link's target, so a dangling link does not stop
        // the search as the directory and the FIFO above do.
        QTest::newRow("dangling link counts as nothing there") << "@/cfg" << "@/home" << dirs << QStringList{"dangling:cfg", "file:sys1"} << "@/sys1" << QByteArray("sys1");
        // @/plain is itself a regular file, so no win.ini can lie below it. That counts as not
        // found, and the search goes on to the system directories.
        QTest::newRow("config home holding a file, not a dir") << "@/plain" << "@/home" << dirs << QStringList{"file:sys2", "plainfile:plain"} << "@/sys2" << QByteArray("sys2");
    }

    void findsTheSettingsFile()
    {
        QFETCH(QString, configHome);
        QFETCH(QString, home);
        QFETCH(QString, configDirs);
        QFETCH(QStringList, places);
        QFETCH(QString, found);
        QFETCH(QByteArray, sTime);

        TempDir dir;
        QVERIFY(dir.IsValid());
        // Relative names are tried from the test's directory, so that they would find something.
        const ScopedCurrentDir inDir(dir.Path());
        QVERIFY(inDir.Entered());
        // The string is taken by value because replace() changes it in place. Each "@" is
        // replaced, so a list such as "@/sys1:@/sys2" gets the directory in both entries.
        const auto at = [&](QString s) { return s.replace("@", dir.Path()); };
        for (const QString& place : places) {
            // "file:home/.config" splits into the kind "file" and the rest, "home/.config".
            const QString kind = place.section(':', 0, 0);
            const QString name = place.section(':', 1);
            const std::string ini = dir.NativePath(name + "/win.ini");
            // Here the place itself becomes a file, so the steps below, which make a directory and
            // put a win.ini in it, must be skipped.
            if (kind == "plainfile") {
                QVERIFY(dir.Write(name, QByteArray("[intl]\nsTime=plain\n")));
                continue;
            }
            QVERIFY(dir.MakeDir(name));
            if (kind == "file")
                QVERIFY(dir.Write(name + "/win.ini", "[intl]\nsTime=" + QFileInfo(name).fileName().toUtf8() + "\n"));
            else if (kind == "dir")
                QVERIFY(dir.MakeDir(name + "/win.ini"));
            else if (kind == "fifo")
                QCOMPARE(mkfifo(ini.c_str(), 0600), 0);
            else if (kind == "dangling")
                QCOMPARE(symlink(dir.NativePath("nowhere").c_str(), ini.c_str()), 0);
        }

        // A null pointer unsets the variable, which is not the same case as an empty string. The
        // converted bytes are temporaries that last until the constructor returns. The three
        // objects stay in scope to the end of the test, so both calls below see the same
        // environment.
        const ScopedEnv configHomeEnv("XDG_CONFIG_HOME", configHome == "<unset>" ? nullptr : at(configHome).toLocal8Bit().constData());
        const ScopedEnv homeEnv("HOME", home == "<unset>" ? nullptr : at(home).toLocal8Bit().constData());
        const ScopedEnv configDirsEnv("XDG_CONFIG_DIRS", at(configDirs).toLocal8Bit().constData());

        const auto path = TProfile::RegionalSettingsPath();
        const TProfile profile = TProfile::LoadRegionalSettings();
        QCOMPARE(path ? QString::fromStdString(path->string()) : QString(), found.isEmpty() ? QString() : at(found) + "/win.ini");
        QCOMPARE(Intl(profile, "sTime"), sTime);
    }

    void defaultSystemDirIsEtcXdg()
    {
        TempDir dir;
        // An empty directory as config home rules out the user's own win.ini, so only the system
        // directories are left to search.
        const ScopedEnv configHome("XDG_CONFIG_HOME", dir.Path());
        const ScopedEnv configDirs("XDG_CONFIG_DIRS", nullptr);
        const auto path = TProfile::RegionalSettingsPath();
        // The machine running the test may have this file, so both outcomes are accepted: its path
        // when it exists, no path otherwise.
        if (QFileInfo::exists("/etc/xdg/win.ini"))
            QCOMPARE(QString::fromStdString(path.value_or("").string()), QString("/etc/xdg/win.ini"));
        else
            QVERIFY(!path);

        // An empty variable has to act like an unset one, so the result must equal the one from
        // above.
        const ScopedEnv emptyDirs("XDG_CONFIG_DIRS", "");
        QCOMPARE(TProfile::RegionalSettingsPath(), path);
    }

    // The regional settings file is read once, when start-up loads it: every lookup after that
    // (the ones the format settings make) gives what the file held then, whatever happens to
    // it. The file ends without a line break, so that a file read twice over would show in its
    // last value ("1[intl]") where repeated lines would not.
    void readsOnce_data()
    {
        // The new content differs from the original in each value the test looks at: another
        // sTime, another iTime and an sDate where there was none. Reading the file again would
        // show in at least one of them.
        AddFileChangeRows("[intl]\nsTime=-\nsDate=-\niTime=0\n");
    }

    void readsOnce()
    {
        QFETCH(QByteArray, change);

        TempDir dir;
        QVERIFY(dir.Write("win.ini", QByteArray("[intl]\nsTime=.\niTime=1")));
        const ScopedEnv configHome("XDG_CONFIG_HOME", dir.Path());
        // This directory is not created, so a win.ini installed on the machine can't play a part.
        const ScopedEnv configDirs("XDG_CONFIG_DIRS", dir.FilePath("none"));
        const TProfile profile = TProfile::LoadRegionalSettings();

        // The change must come after the profile is loaded and before the first lookup; otherwise
        // a profile that opened its file late would go unnoticed.
        QVERIFY(ChangeFile(dir, "win.ini", change));
        QCOMPARE(Intl(profile, "sTime"), QByteArray("."));
        QCOMPARE(Intl(profile, "sDate"), QByteArray("<none>"));
        QCOMPARE(profile.ReadInteger("intl", "iTime", 5), 1);
        // The format settings are built only now, after the file has changed. "." and 1 come from
        // the loaded values, while "/" is the default, because the file had no sDate when it was
        // read.
        const TFormatSettings settings = TFormatSettings::FromProfile(profile);
        QCOMPARE(QByteArray::fromStdString(settings.TimeSeparator), QByteArray("."));
        QCOMPARE(QByteArray::fromStdString(settings.DateSeparator), QByteArray("/"));
        QCOMPARE(settings.TimeFormat24, 1);
    }
};

// Runs the tests without creating an application object. The moc file has to be included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_APPLESS_MAIN(tst_TProfile)
#include "tst_TProfile.moc"
