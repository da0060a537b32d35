// The glyph cache lays a text out from characters and pairs it has shaped before; what it
// gives must be what shaping the text whole gives: the same glyphs of the same faces, at the
// same places, with the same advance, whatever texts came before it.
#include <QFont>
#include <QGuiApplication>
#include <QStringList>
#include <QTest>

#include "private/GlyphCache.h"

namespace {

// The size is set in pixels, so the screen's resolution does not scale it and sizes can be
// compared as plain numbers.
QFont FontOf(const QString& family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

// QTest runs each private slot as a test, and a slot with a twin ending in _data once for each row
// that twin adds. Every run builds its own GlyphCache, so what one row teaches a cache cannot
// reach the next.
class tst_GlyphCache : public QObject {
    Q_OBJECT

private slots:
    void laysOutAsShapedWhole_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QStringList>("texts");  // laid out in this order through one cache

        const QFont clock = FontOf(QStringLiteral("IPAPGothic"), 64, true);
        const QFont date = FontOf(QStringLiteral("IPAPGothic"), 48);
        const QFont latin = FontOf(QStringLiteral("DejaVu Sans"), 40);
        QTest::newRow("a clock's seconds, each from characters seen before")
            << clock << QStringList{"12:34:56", "12:34:57", "12:34:58", "12:35:00", "12:35:01", "9:59:59"};
        QTest::newRow("the same text twice") << clock << QStringList{"23:59:59", "23:59:59"};
        QTest::newRow("a date line with kanji and kana")
            << date << QStringList{"12/20 (日)", "  日曜日", "令和 08年", " 休憩中。"};
        // "AVATAR" holds the pair VA in its middle, and the next text starts with it, so a pair
        // must come out right wherever it stands.
        QTest::newRow("kerned pairs, learnt from a text then met in another")
            << latin << QStringList{"AVATAR", "VA", "To Yo", "AV AV", "Ty"};
        QTest::newRow("a ligature is shaped whole")
            << latin << QStringList{"fi", "office", "fifi", "f i", "ffl"};
        // The kanji comes last in the first text and first in the second, so the order in which
        // faces turn up differs between texts.
        QTest::newRow("characters from a fallback face among the font's own")
            << latin << QStringList{"Mon 月", "月 Mon", "a♪b", "♪♪"};
        QTest::newRow("empty text and one blank") << clock << QStringList{"", " ", "", "1 1"};
        // 𠮷 takes two QChars, a surrogate pair, which must not be split into two characters.
        QTest::newRow("characters beyond the basic plane") << date << QStringList{"𠮷野家", "a𠮷", "𠮷𠮷"};
    }

    void laysOutAsShapedWhole()
    {
        QFETCH(QFont, font);
        QFETCH(QStringList, texts);
        GlyphCache cache;
        cache.Reset(font);
        for (const QString& text : texts) {
            // The list starts empty for each text, so a font number from Shape is an index into
            // this text's faces only, while the cache outlives the texts.
            std::vector<QRawFont> faces;
            const ShapedChar whole = Shape(font, text, faces);
            // No advance is negative here, so a Layout that left this unset would fail the
            // comparison below.
            qreal advance = -1;
            const std::vector<Glyph> glyphs = cache.Layout(text, advance);
            const QByteArray where = text.toUtf8();
            // qFuzzyCompare is relative and would refuse a zero against a tiny rounding error;
            // adding 1 to both sides makes the empty text comparable.
            QVERIFY2(qFuzzyCompare(1 + advance, 1 + whole.advance), where);
            // A failed check returns from the test, so the loop can index both lists with i.
            QCOMPARE(glyphs.size(), whole.glyphs.size());
            for (size_t i = 0; i < glyphs.size(); ++i) {
                const Glyph& got = glyphs[i];
                const Glyph& want = whole.glyphs[i];
                QVERIFY2(got.index == want.index, where);
                // The two sides number their faces separately, so the faces themselves are
                // compared and not the numbers.
                QVERIFY2(cache.Face(got.font) == faces[size_t(want.font)], where);
                QVERIFY2(qAbs(got.position.x() - want.position.x()) < 1e-6, where);
                QVERIFY2(qAbs(got.position.y() - want.position.y()) < 1e-6, where);
                QVERIFY2(qAbs(got.ink.left() - want.ink.left()) < 1e-6 && qAbs(got.ink.width() - want.ink.width()) < 1e-6,
                         where);
            }
        }
    }

    void patchesAsLaidOut_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("seen");    // laid out first, so its characters are known
        QTest::addColumn<QString>("before");  // laid out, then patched into after
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("patched");

        const QFont clock = FontOf(QStringLiteral("IPAPGothic"), 64, true);
        const QFont latin = FontOf(QStringLiteral("DejaVu Sans"), 40);
        QTest::newRow("a second passes") << clock << "0123456789" << "12:34:56 pm" << "12:34:57 pm" << true;
        // Three characters change in place: 4 to 5, 5 to 0 and 9 to 0.
        QTest::newRow("ten seconds pass") << clock << "0123456789" << "12:34:59 pm" << "12:35:00 pm" << true;
        QTest::newRow("am to pm, letters of other advances") << clock << "0123456789 apm" << "11:59:59 am" << "12:00:00 pm" << false;
        // The 7 is in neither text laid out before the patch, so the cache has no glyph for it.
        QTest::newRow("a digit not met before") << clock << "" << "12:34:56" << "12:34:57" << false;
        // Seven characters become eight, so they cannot be exchanged one for one.
        QTest::newRow("one more digit") << clock << "0123456789" << "9:59:59" << "10:00:00" << false;
        QTest::newRow("a letter of another advance") << latin << "il" << "mil" << "mll" << true;
        QTest::newRow("letters of other advances") << latin << "iW" << "iii" << "iWi" << false;
        // "AVT" has already shown the cache A, V and the pair AV, so the refusal is not for want
        // of a known character.
        QTest::newRow("a pair kerned otherwise") << latin << "AVT" << "AT" << "AV" << false;
        QTest::newRow("a ligature") << latin << "fil" << "fl" << "fi" << false;
        // Both texts are three QChars long, so their lengths alone do not tell them apart.
        QTest::newRow("beyond the basic plane") << latin << "a𠮷" << "aaa" << "a𠮷" << false;
    }

    // Where the glyphs of one text can be turned into those of another without laying it out,
    // they are those that laying the other out gives; where they cannot, nothing changes.
    void patchesAsLaidOut()
    {
        QFETCH(QFont, font);
        QFETCH(QString, seen);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, patched);
        GlyphCache cache;
        cache.Reset(font);
        qreal advance = 0;
        // Called only for what it leaves in the cache; the glyphs are dropped and the advance is
        // overwritten.
        cache.Layout(seen, advance);
        const std::vector<Glyph> was = cache.Layout(before, advance);
        std::vector<Glyph> glyphs = was;
        CharChange room[GlyphCache::MostChanges];
        const std::optional<int> changes = ChangesBetween(before, after, room);
        // The order matters: changes is read only once it is known to hold a count, and Patch,
        // which works on glyphs in place, runs only if OneGlyphEach accepts them.
        QCOMPARE(changes.has_value() && cache.OneGlyphEach(before, glyphs) &&
                     cache.Patch(before, std::span(room, size_t(*changes)), glyphs),
                 patched);
        if (!patched) {
            // The comparison is exact, with no tolerance, because a refused patch must not have
            // touched a glyph.
            QVERIFY(glyphs == was);
            return;
        }
        // Laid out only after the patch, since doing it earlier would teach the cache the very
        // characters some rows need it not to know.
        const std::vector<Glyph> laidOut = cache.Layout(after, advance);
        QCOMPARE(glyphs.size(), laidOut.size());
        for (size_t i = 0; i < glyphs.size(); ++i) {
            QCOMPARE(glyphs[i].index, laidOut[i].index);
            // Both lists come from the same cache, so here the font numbers can be compared
            // directly.
            QCOMPARE(glyphs[i].font, laidOut[i].font);
            QVERIFY(qAbs(glyphs[i].position.x() - laidOut[i].position.x()) < 1e-6);
            QVERIFY(qAbs(glyphs[i].ink.left() - laidOut[i].ink.left()) < 1e-6);
        }
    }

    // A new font forgets the old one's glyphs: the same text comes out in the new font's.
    void resetTakesTheNewFont()
    {
        GlyphCache cache;
        cache.Reset(FontOf(QStringLiteral("IPAPGothic"), 48));
        qreal small = 0;
        cache.Layout(QStringLiteral("12:34"), small);
        cache.Reset(FontOf(QStringLiteral("IPAPGothic"), 96));
        qreal large = 0;
        cache.Layout(QStringLiteral("12:34"), large);
        // Twice the pixel size should give about twice the advance, and 1.9 leaves room for
        // rounding. Glyphs kept from the old font would give a ratio near 1.
        QVERIFY2(large > 1.9 * small, QByteArray::number(large) + " against " + QByteArray::number(small));
    }
};

int main(int argc, char** argv)
{
    // Qt needs the application object before fonts are used, so it is made before any test runs.
    QGuiApplication app(argc, argv);
    tst_GlyphCache test;
    // The result is zero only when no test failed, which makes it fit as the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_GlyphCache.moc"
