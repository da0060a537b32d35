// The Shift-JIS helpers: decoding CP932 bytes, counting text in CP932 bytes, cutting it at a
// character boundary, and the small UTF-8 reader underneath them.
#include <QTest>

#include <limits>
#include <string_view>

#include "Cp932.h"

namespace {

// The view does not own the bytes, so the array must outlive it. Passing the size keeps NUL bytes
// inside the text, where a bare pointer would stop at the first.
std::string_view View(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

// Copies with the size given, so NUL bytes survive. As a QByteArray the result can be compared
// directly with a column of the tables.
QByteArray Bytes(const String& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

const QByteArray Replacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

}  // namespace

// One rule runs through several tables: a byte that is not valid UTF-8 is a character of its own.
// The reader gives it length 1, it counts one CP932 byte, a cut may fall beside it, and sanitizing
// turns it into one replacement mark. A change to that rule has to be made in all of them
// together.
class tst_Cp932 : public QObject {
    Q_OBJECT

private slots:
    void decodesCp932_data()
    {
        // CP932 text is written as hex escapes, while the expected text stands as itself, which
        // relies on this source being compiled as UTF-8.
        QTest::addColumn<QByteArray>("cp932");
        QTest::addColumn<QByteArray>("utf8");

        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("ASCII stays") << QByteArray("s1159=am") << QByteArray("s1159=am");
        // CP932 keeps 0x5C and 0x7E as backslash and tilde, unlike JIS X 0201.
        QTest::newRow("backslash and tilde stay ASCII") << QByteArray("\x5C\x7E") << QByteArray("\\~");
        QTest::newRow("half-width katakana, one byte each") << QByteArray("\xB1\xDF") << QByteArray("ｱﾟ");
        QTest::newRow("double-byte 午前") << QByteArray("\x8C\xDF\x91\x4F") << QByteArray("午前");
        // The second byte of 曜 is 0x6A, which alone would be the letter j. It must be taken
        // together with its lead byte.
        QTest::newRow("trail byte in the ASCII range") << QByteArray("\x8C\x8E\x97\x6A") << QByteArray("月曜");
        QTest::newRow("NEC special row") << QByteArray("\x87\x40") << QByteArray("①");
        QTest::newRow("IBM extension row") << QByteArray("\xFA\x40") << QByteArray("ⅰ");
        // The result is U+FF5E and not the wave dash U+301C, which agrees with charLength, where
        // the wave dash has no CP932 code.
        QTest::newRow("0x8160 is the full-width tilde") << QByteArray("\x81\x60") << QByteArray("～");
        // The literal is split before the b because a hex escape takes in all hex digits that
        // follow, and b is one.
        QTest::newRow("mixed with ASCII") << QByteArray("a\x8C\xDF" "b") << QByteArray("a午b");
        // A lead byte with a trail byte CP932 does not define: the lead alone is replaced and
        // the byte after it is read again, so the blank survives.
        QTest::newRow("bad pair keeps the ASCII after it") << QByteArray("\x81\x20x") << Replacement + " x";
        // There is no byte left to read again here, so the lead byte gives its one mark and
        // decoding ends.
        QTest::newRow("lead byte at the very end") << QByteArray("a\x81") << "a" + Replacement;
        // None of these five is taken for a lead byte, or it would swallow its neighbour and there
        // would be fewer marks.
        QTest::newRow("undefined single bytes, one mark each")
            << QByteArray("\x80\xA0\xFD\xFE\xFF") << Replacement + Replacement + Replacement + Replacement + Replacement;
        // The length 3 is needed because QByteArray would otherwise stop at the NUL.
        QTest::newRow("NUL byte is kept") << QByteArray("a\0b", 3) << QByteArray("a\0b", 3);
    }

    void decodesCp932()
    {
        QFETCH(QByteArray, cp932);
        QFETCH(QByteArray, utf8);
        const String decoded = Cp932ToUtf8(View(cp932));
        QCOMPARE(Bytes(decoded), utf8);
        // The output must be valid UTF-8 for broken input too, not only for the well-formed rows.
        QVERIFY(IsValidUtf8(decoded));
    }

    void decodesLongInput()
    {
        // Longer than the converter's buffer, with a double-byte character across every
        // 4096-byte boundary of the input.
        QByteArray cp932 = "a";
        QByteArray utf8 = "a";
        // The single a in front puts each pair on an odd offset, so bytes 4095 and 4096 belong to
        // one character, and so do 8191 and 8192. A converter that forgot the lead byte between
        // two blocks would show marks there. The input is 10001 bytes long in all.
        for (int i = 0; i < 5000; ++i) {
            cp932 += "\x8C\xDF";
            utf8 += "午";
        }
        QCOMPARE(Bytes(Cp932ToUtf8(View(cp932))), utf8);
    }

    void countsCp932Bytes_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<int>("bytes");

        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("ASCII, one each") << QByteArray("am") << 2;
        // The voiced sound marks are characters of their own in half-width text, so three
        // syllables make five characters, and 15 bytes of UTF-8 count as 5.
        QTest::newRow("half-width katakana, one each") << QByteArray("ｺﾞｾﾞﾝ") << 5;
        QTest::newRow("kanji, two each") << QByteArray("午前") << 4;
        QTest::newRow("mixed") << QByteArray("a午ｱ") << 4;
        // Cp932CharLength gives 0 for such a character, but a text is charged two bytes for it, so
        // text outside CP932 still uses up room.
        QTest::newRow("emoji outside CP932 counts two") << QByteArray("😀") << 2;
        QTest::newRow("accented letter outside CP932 counts two") << QByteArray("é") << 2;
        // 0x5C is the backslash in CP932 and the yen sign U+00A5 has no code, so it counts two
        // like other characters from outside.
        QTest::newRow("yen sign is not the backslash byte") << QByteArray("¥") << 2;
        QTest::newRow("invalid byte counts one") << QByteArray("\xFF") << 1;
        QTest::newRow("cut-off sequence counts one a byte") << QByteArray("\xE5\x8D") << 2;
    }

    void countsCp932Bytes()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(int, bytes);
        QCOMPARE(Cp932Length(View(utf8)), static_cast<std::size_t>(bytes));
    }

    // 0 means that CP932 has no code for the character. It is not a width, and Cp932Length counts
    // two bytes in that case.
    void charLength_data()
    {
        QTest::addColumn<uint>("codePoint");
        QTest::addColumn<int>("bytes");

        QTest::newRow("NUL") << 0x00u << 1;
        QTest::newRow("ASCII letter") << uint('A') << 1;
        QTest::newRow("DEL") << 0x7Fu << 1;
        QTest::newRow("first half-width katakana") << 0xFF61u << 1;
        QTest::newRow("last half-width katakana") << 0xFF9Fu << 1;
        QTest::newRow("hiragana") << 0x3042u << 2;
        QTest::newRow("ideographic space") << 0x3000u << 2;
        QTest::newRow("circled digit one") << 0x2460u << 2;
        QTest::newRow("C1 control is not CP932") << 0x80u << 0;
        QTest::newRow("yen sign is not CP932") << 0xA5u << 0;
        QTest::newRow("wave dash is not CP932 (its tilde is)") << 0x301Cu << 0;
        QTest::newRow("Hangul is not CP932") << 0xAC00u << 0;
        QTest::newRow("emoji is not CP932") << 0x1F600u << 0;
        QTest::newRow("beyond Unicode") << 0x110000u << 0;
    }

    void charLength()
    {
        QFETCH(uint, codePoint);
        QFETCH(int, bytes);
        QCOMPARE(Cp932CharLength(codePoint), static_cast<std::size_t>(bytes));
    }

    void cutsAtCharacterBoundary_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        // The limit is in CP932 bytes although the text is UTF-8: 午前 takes 6 bytes here but uses
        // up only 4.
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QByteArray>("cut");

        QTest::newRow("short text stays whole") << QByteArray("am") << 7 << QByteArray("am");
        QTest::newRow("ASCII cut at the limit") << QByteArray("morning!") << 7 << QByteArray("morning");
        QTest::newRow("limit zero") << QByteArray("am") << 0 << QByteArray();
        QTest::newRow("double-byte ending exactly at the limit") << QByteArray("午前です") << 8 << QByteArray("午前です");
        // 午前で takes 6 bytes and よ would need bytes 7 and 8, so the result stays one byte below the
        // limit instead of holding half a character.
        QTest::newRow("double-byte straddling the limit is dropped") << QByteArray("午前ですよ") << 7 << QByteArray("午前で");
        QTest::newRow("one byte left after kanji takes ASCII") << QByteArray("午前pm") << 5 << QByteArray("午前p");
        QTest::newRow("half-width katakana cut by the byte") << QByteArray("ｺﾞｾﾞﾝﾃﾞｽ") << 7 << QByteArray("ｺﾞｾﾞﾝﾃﾞ");
        // 1 + 2 = 3 bytes fit and the second emoji would make 5. It is dropped whole, not cut
        // within its four UTF-8 bytes.
        QTest::newRow("emoji counts two") << QByteArray("a😀😀") << 4 << QByteArray("a😀");
        QTest::newRow("emoji straddling the limit is dropped") << QByteArray("a😀") << 2 << QByteArray("a");
        QTest::newRow("invalid byte is a character of its own") << QByteArray("a\xFF" "b") << 2 << QByteArray("a\xFF");
        QTest::newRow("cut between invalid bytes") << QByteArray("\xE5\x8D") << 1 << QByteArray("\xE5");
        QTest::newRow("huge limit") << QByteArray("午前") << std::numeric_limits<int>::max() << QByteArray("午前");
    }

    void cutsAtCharacterBoundary()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(int, maxBytes);
        QFETCH(QByteArray, cut);
        const String result = CutToCp932Bytes(View(utf8), static_cast<std::size_t>(maxBytes));
        QCOMPARE(Bytes(result), cut);
        // Measures the result with the function that defines the count, so cutting and counting
        // cannot drift apart without a row failing.
        QVERIFY(Cp932Length(result) <= static_cast<std::size_t>(maxBytes));
    }

    // A failed read gives U+FFFD with length 1 and valid false, however long the sequence claimed
    // to be. A caller can then step on by the length and try again at the next byte.
    void decodesUtf8_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<uint>("codePoint");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("valid");

        QTest::newRow("ASCII") << QByteArray("a") << uint('a') << 1 << true;
        QTest::newRow("two bytes") << QByteArray("é") << 0xE9u << 2 << true;
        QTest::newRow("three bytes") << QByteArray("午") << 0x5348u << 3 << true;
        QTest::newRow("four bytes") << QByteArray("😀") << 0x1F600u << 4 << true;
        QTest::newRow("last code point") << QByteArray("\xF4\x8F\xBF\xBF") << 0x10FFFFu << 4 << true;
        QTest::newRow("stray continuation byte") << QByteArray("\x80") << 0xFFFDu << 1 << false;
        // Worked out without a check, these bytes would give code point 0, and the overlong
        // three-byte form below 0x2F. Only the shortest form of a character is accepted.
        QTest::newRow("overlong two-byte NUL") << QByteArray("\xC0\x80") << 0xFFFDu << 1 << false;
        QTest::newRow("overlong three-byte slash") << QByteArray("\xE0\x80\xAF") << 0xFFFDu << 1 << false;
        QTest::newRow("overlong four-byte") << QByteArray("\xF0\x8F\xBF\xBF") << 0xFFFDu << 1 << false;
        // The bytes would give U+D800, half of a UTF-16 pair, which is not a character and not
        // allowed in UTF-8.
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << 0xFFFDu << 1 << false;
        // F4 is a valid lead byte, but with 90 behind it the value is 0x110000, one past the last
        // code point, so the second byte has to be checked as well.
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << 0xFFFDu << 1 << false;
        QTest::newRow("lead byte F5") << QByteArray("\xF5\x80\x80\x80") << 0xFFFDu << 1 << false;
        QTest::newRow("cut short at the end") << QByteArray("\xE5\x8D") << 0xFFFDu << 1 << false;
        QTest::newRow("third byte no continuation") << QByteArray("\xE5\x8D" "a") << 0xFFFDu << 1 << false;
        QTest::newRow("Shift-JIS bytes") << QByteArray("\x8C\xDF") << 0xFFFDu << 1 << false;
    }

    void decodesUtf8()
    {
        QFETCH(QByteArray, text);
        QFETCH(uint, codePoint);
        QFETCH(int, length);
        QFETCH(bool, valid);
        const Utf8Char c = DecodeUtf8(View(text), 0);
        QCOMPARE(uint(c.codePoint), codePoint);
        QCOMPARE(c.length, static_cast<std::size_t>(length));
        QCOMPARE(c.valid, valid);
        // DecodeUtf8 looks at the first character and IsValidUtf8 at the whole text. One column
        // serves both because each valid row holds exactly one character.
        QCOMPARE(IsValidUtf8(View(text)), valid);
    }

    void decodeAtTheEnd()
    {
        // Length 0 marks the end, at the end of the text or anywhere beyond it. A loop that steps
        // by the length must stop there, since it would not move on.
        QCOMPARE(DecodeUtf8("ab", 2).length, std::size_t{0});
        QCOMPARE(DecodeUtf8("ab", 100).length, std::size_t{0});
        QVERIFY(IsValidUtf8(""));
    }

    void appendsUtf8_data()
    {
        QTest::addColumn<uint>("codePoint");
        QTest::addColumn<QByteArray>("utf8");

        // The rows stand on both sides of each change in length: 0x7F and 0x80, 0x7FF and 0x800,
        // 0xFFFF and 0x10000.
        QTest::newRow("last one-byte") << 0x7Fu << QByteArray("\x7F");
        QTest::newRow("first two-byte") << 0x80u << QByteArray("\xC2\x80");
        QTest::newRow("last two-byte") << 0x7FFu << QByteArray("\xDF\xBF");
        QTest::newRow("first three-byte") << 0x800u << QByteArray("\xE0\xA0\x80");
        QTest::newRow("last three-byte") << 0xFFFFu << QByteArray("\xEF\xBF\xBF");
        QTest::newRow("first four-byte") << 0x10000u << QByteArray("\xF0\x90\x80\x80");
        QTest::newRow("last code point") << 0x10FFFFu << QByteArray("\xF4\x8F\xBF\xBF");
        // Neither this nor a value beyond Unicode is encoded as it stands, so appending cannot put
        // invalid UTF-8 into a string.
        QTest::newRow("surrogate is replaced") << 0xD800u << Replacement;
        QTest::newRow("beyond Unicode is replaced") << 0x110000u << Replacement;
    }

    void appendsUtf8()
    {
        QFETCH(uint, codePoint);
        QFETCH(QByteArray, utf8);
        // The string starts with something in it, so a function that overwrote it instead of
        // appending would fail.
        String out = "x";
        AppendUtf8(out, codePoint);
        QCOMPARE(Bytes(out), "x" + utf8);
    }

    void sanitizes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("sanitized");

        QTest::newRow("valid text unchanged") << QByteArray("午前 am") << QByteArray("午前 am");
        // These two bytes are 午 in CP932. Sanitizing does not guess the encoding and marks both.
        QTest::newRow("one mark per invalid byte") << QByteArray("a\x8C\xDF" "b") << "a" + Replacement + Replacement + "b";
        QTest::newRow("cut-off sequence at the end") << QByteArray("午\xE5\x8D") << "午" + Replacement + Replacement;
        QTest::newRow("only invalid") << QByteArray("\xFF") << Replacement;
    }

    void sanitizes()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, sanitized);
        String out = ">";
        AppendSanitizedUtf8(out, View(text));
        QCOMPARE(Bytes(out), ">" + sanitized);
        QVERIFY(IsValidUtf8(out));
    }
};

QTEST_APPLESS_MAIN(tst_Cp932)
#include "tst_Cp932.moc"
