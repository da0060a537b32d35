// The scaling rule for a form designed at 96 pixels per inch: MulDiv's rounding and its
// failures, the window font's height on other screens, and the ratio that the text height
// of "0" gives, with the font measured by a function the test hands in.
#include <QTest>

#include <limits>
#include <vector>

#include "FormScaling.h"

namespace {

// The ends of int, where a product or quotient leaves its range.
constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();

// The main window as designed: "System" 13 pixels high, 96 dpi, "0" 18 pixels high.
constexpr int DesignFontHeight = 13;
// Together with the font height of 13 these are the fixed inputs of the ratio tests; only the
// measured text and, in scaleRatio, the screen and the design text height vary.
constexpr int DesignPixelsPerInch = 96;
constexpr int DesignTextHeight = 18;

}  // namespace

// Goes from the bottom up: the rounding, then the font height built on the same rounding, then the
// ratio that asks for a text height in that font, then the ratio applied to edges and fonts.
class tst_FormScaling : public QObject {
    Q_OBJECT

private slots:
    void mulDiv_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("result");

        QTest::newRow("exact") << 6 << 4 << 3 << 8;
        QTest::newRow("a third rounds down") << 10 << 1 << 3 << 3;
        QTest::newRow("two thirds round up") << 20 << 1 << 3 << 7;
        // Halves go away from zero, so the sign decides the direction: 0.5 becomes 1 here, and
        // -0.5 becomes -1 below.
        QTest::newRow("one half rounds up") << 1 << 1 << 2 << 1;
        QTest::newRow("three halves round up") << 3 << 1 << 2 << 2;
        QTest::newRow("minus one half rounds down") << -1 << 1 << 2 << -1;
        QTest::newRow("minus three halves round down") << 3 << -1 << 2 << -2;
        QTest::newRow("negative divisor") << 3 << 1 << -2 << -2;
        QTest::newRow("negative dividend and divisor") << -3 << 1 << -2 << 2;
        // -4 / 9 is about -0.44, which is nearer to zero than to -1; a rule that rounds all
        // negative results down would give -1.
        QTest::newRow("just below minus a half rounds to zero") << -4 << 1 << 9 << 0;
        QTest::newRow("zero times anything") << 0 << 12345 << 7 << 0;
        // The failure value is also a proper result, as "minus one half rounds down" shows, so a
        // caller cannot tell the two apart by the value alone and has to check the divisor
        // beforehand.
        QTest::newRow("zero divisor gives -1") << 5 << 3 << 0 << -1;
        QTest::newRow("zero divisor with zero product gives -1") << 0 << 0 << 0 << -1;
        // The product is kept exact, so a quotient that fits comes out right.
        QTest::newRow("product past int, quotient fits") << IntMax << 4 << 4 << IntMax;
        // IntMin * 3 does not fit into int, yet the quotient does, so the range may be checked
        // only after the division.
        QTest::newRow("largest negative through an exact product") << IntMin << 3 << 3 << IntMin;
        QTest::newRow("quotient past int gives -1") << IntMax << 2 << 1 << -1;
        QTest::newRow("quotient below int gives -1") << IntMin << 2 << 1 << -1;
        // The quotient would be 2147483648, one more than the largest int.
        QTest::newRow("negating the largest negative gives -1") << IntMin << -1 << 1 << -1;
        // IntMin has no positive counterpart in int, so signs have to be dealt with in a wider
        // type.
        QTest::newRow("dividing by the largest negative") << IntMin << 1 << IntMin << 1;
    }

    void mulDiv()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(int, result);

        QCOMPARE(MulDiv(a, b, c), result);
    }

    void windowFontHeight_data()
    {
        QTest::addColumn<int>("designHeight");
        QTest::addColumn<int>("designPixelsPerInch");
        QTest::addColumn<int>("screenPixelsPerInch");
        QTest::addColumn<int>("height");

        QTest::newRow("96 dpi: as designed") << 13 << 96 << 96 << 13;
        // 13 * 120 / 96 = 16.25.
        QTest::newRow("120 dpi: 16.25 rounds to 16") << 13 << 96 << 120 << 16;
        QTest::newRow("144 dpi: 19.5 rounds up to 20") << 13 << 96 << 144 << 20;
        QTest::newRow("192 dpi: twice") << 13 << 96 << 192 << 26;
        QTest::newRow("72 dpi: 9.75 rounds to 10") << 13 << 96 << 72 << 10;
        // The same rule the other way round: 16 * 96 / 120 = 12.8, which rounds to 13.
        QTest::newRow("designed at 120, shown at 96") << 16 << 120 << 96 << 13;
        // Without this case the division by 0 would give MulDiv's -1 as a font height. The next
        // two rows keep zero and negative screens from shrinking or turning the height over.
        QTest::newRow("no design resolution keeps the height") << 13 << 0 << 120 << 13;
        QTest::newRow("a screen of 0 dpi keeps the height") << 13 << 96 << 0 << 13;
        QTest::newRow("a negative resolution keeps the height") << 13 << 96 << -96 << 13;
    }

    void windowFontHeight()
    {
        QFETCH(int, designHeight);
        QFETCH(int, designPixelsPerInch);
        QFETCH(int, screenPixelsPerInch);
        QFETCH(int, height);

        QCOMPARE(WindowFontHeightFor(designHeight, designPixelsPerInch, screenPixelsPerInch), height);
    }

    void scaleRatio_data()
    {
        QTest::addColumn<int>("screenPixelsPerInch");
        QTest::addColumn<int>("designTextHeight");
        QTest::addColumn<int>("measured");     // the text height the window reports
        // Follows from the screen by the font rule: 13 at 96 dpi, 16 at 120, 20 at 144.
        QTest::addColumn<int>("askedHeight");  // the font height it must be asked about
        QTest::addColumn<bool>("identity");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");

        QTest::newRow("96 dpi, text 18: nothing scales") << 96 << 18 << 18 << 13 << true << 1 << 1;
        // The ratio is kept as the two text heights, not reduced to 11/9.
        QTest::newRow("120 dpi, text 22: 22/18") << 120 << 18 << 22 << 16 << false << 22 << 18;
        QTest::newRow("144 dpi, text 27: 27/18") << 144 << 18 << 27 << 20 << false << 27 << 18;
        // The ratio follows the measured text, not the screen: a wider face at 96 dpi scales too.
        QTest::newRow("96 dpi, a face whose 0 is 20") << 96 << 18 << 20 << 13 << false << 20 << 18;
        // The font grows to 16, but the layout follows the text, which did not grow: 18/18 changes
        // nothing.
        QTest::newRow("120 dpi, but text still 18: nothing scales") << 120 << 18 << 18 << 16 << true << 1 << 1;
        QTest::newRow("a smaller face shrinks the layout") << 96 << 18 << 15 << 13 << false << 15 << 18;
        // A ratio of 0/18 would collapse every edge to 0, so a useless measure counts as no
        // scaling.
        QTest::newRow("a font that measures 0 leaves the layout") << 96 << 18 << 0 << 13 << true << 1 << 1;
        QTest::newRow("a negative measure leaves the layout") << 96 << 18 << -5 << 13 << true << 1 << 1;
        // The text is still measured once, at height 16, although the missing design height
        // already decides the result.
        QTest::newRow("no design text height leaves the layout") << 120 << 0 << 22 << 16 << true << 1 << 1;
    }

    void scaleRatio()
    {
        QFETCH(int, screenPixelsPerInch);
        QFETCH(int, designTextHeight);
        QFETCH(int, measured);
        QFETCH(int, askedHeight);
        QFETCH(bool, identity);
        QFETCH(int, numerator);
        QFETCH(int, denominator);

        // Keeps every height asked about, so that a second measuring or a wrong height both show
        // up in one comparison.
        std::vector<int> asked;
        const ScaleRatio ratio =
            FormScaleRatio(DesignFontHeight, DesignPixelsPerInch, designTextHeight, screenPixelsPerInch,
                           [&](int fontHeight) {
                               asked.push_back(fontHeight);
                               return measured;
                           });
        // Measured once, in the font as the screen shows it.
        QCOMPARE(asked, std::vector<int>{askedHeight});
        QCOMPARE(ratio.Identity(), identity);
        // For an identity ratio only its effect is checked; the 1 and 1 in such rows are not
        // compared with anything.
        if (identity) {
            QCOMPARE(ratio.Apply(144), 144);
        } else {
            QCOMPARE(ratio.Numerator, numerator);
            QCOMPARE(ratio.Denominator, denominator);
        }
    }

    // The main window's edges and label fonts under the ratios above, rounded as MulDiv does.
    void scaledLayout_data()
    {
        QTest::addColumn<int>("measured");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("scaled");

        // 4 * 22 / 18 = 4.89 becomes 5. Each edge is scaled by itself, so a width can differ by a
        // pixel from the scaled width: left 4 and right 128 become 5 and 156, a width of 151,
        // while 124 * 22 / 18 rounds to 152.
        QTest::newRow("22/18: picture left 4") << 22 << 4 << 5;
        QTest::newRow("22/18: picture right 128") << 22 << 128 << 156;
        QTest::newRow("22/18: date line left 144") << 22 << 144 << 176;
        QTest::newRow("22/18: clock line left 136") << 22 << 136 << 166;
        QTest::newRow("22/18: date line top 12") << 22 << 12 << 15;
        QTest::newRow("22/18: date font 48") << 22 << 48 << 59;
        QTest::newRow("22/18: clock font 64") << 22 << 64 << 78;
        // 4 * 20 / 18 = 4.44 stays 4: a small edge may not move although larger ones do.
        QTest::newRow("20/18: picture left 4") << 20 << 4 << 4;
        QTest::newRow("20/18: clock top 64") << 20 << 64 << 71;
        QTest::newRow("20/18: date font 48") << 20 << 48 << 53;
        QTest::newRow("15/18: date line left 144") << 15 << 144 << 120;
        // 4 * 15 / 18 = 3.33 becomes 3.
        QTest::newRow("15/18: picture left 4 becomes 3") << 15 << 4 << 3;
    }

    void scaledLayout()
    {
        QFETCH(int, measured);
        QFETCH(int, value);
        QFETCH(int, scaled);

        // The screen stays at 96 even for the text of 22, because it only decides which font
        // height is asked about, and this measuring function ignores that.
        const ScaleRatio ratio = FormScaleRatio(DesignFontHeight, DesignPixelsPerInch, DesignTextHeight, 96,
                                                [&](int) { return measured; });
        QCOMPARE(ratio.Apply(value), scaled);
    }
};

// The text height comes from a function passed in, so no application object or real font is
// needed.
QTEST_APPLESS_MAIN(tst_FormScaling)
#include "tst_FormScaling.moc"
