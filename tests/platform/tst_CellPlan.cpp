// The clock's cells without an X server: the key a cell's pixels are found by again, which cells
// a change copies and what each shows, the cells held and let go, and the copied area handed
// back to the toolkit before it shows its own pixels again.
#include <QTest>

#include <vector>

#include "CellPlan.h"

namespace {

// A glyph of the fixture's line inks the columns from its pen to ink (10 wide unless a row
// says more); glyphs stand where the row puts them, on the baseline.
struct G {
    int font = 0;
    std::uint32_t index = 0;
    double x = 0, y = 0;
    double ink = 10;
};
CellGlyph Read(const G& g) { return {g.font, g.index, g.x, g.y, g.x + g.ink}; }
auto inks = [](const CellGlyph& g, int left, int right) { return g.x < right && g.inkRight > left; };

// "12:34" as a clock line draws it: glyphs 10 apart, the colon 5 wide.
std::vector<G> Line(std::uint32_t last = 4)
{
    return {{0, 1, 0}, {0, 2, 10}, {0, 10, 20, 0, 5}, {0, 3, 25}, {0, last, 35}};
}

CellContent ContentFor(const std::vector<G>& glyphs, CellBox cell)
{
    CellContent c;
    ContentOf(glyphs, Read, cell, 0, inks, c);
    return c;
}

struct Copy {
    CellBox cell, shown;
    bool operator==(const Copy&) const = default;
};

char* toString(const std::vector<Copy>& copies)
{
    QString s;
    for (const Copy& c : copies)
        s += QString("cell (%1 %2) shown (%3 %4); ").arg(c.cell.left).arg(c.cell.width).arg(c.shown.left).arg(c.shown.width);
    return QTest::toString(s);
}

}  // namespace

Q_DECLARE_METATYPE(std::vector<G>)
Q_DECLARE_METATYPE(CellBox)
Q_DECLARE_METATYPE(std::vector<Copy>)

char* toString(const CellBox& b)
{
    return QTest::toString(QString("(%1,%2 %3x%4)").arg(b.left).arg(b.top).arg(b.width).arg(b.height));
}
class tst_CellPlan : public QObject {
    Q_OBJECT

private slots:
    // Two cells are one key, and so one pixmap, exactly when they show the same pixels.
    void contentKey_data()
    {
        QTest::addColumn<std::vector<G>>("a");
        QTest::addColumn<CellBox>("cellA");
        QTest::addColumn<std::vector<G>>("b");
        QTest::addColumn<CellBox>("cellB");
        QTest::addColumn<bool>("same");

        const std::vector<G> one = {{0, 7, 3.25, 0}};
        const CellBox cell{0, 0, 12, 64};
        QTest::newRow("the same glyph at the same place") << one << cell << one << cell << true;
        QTest::newRow("another glyph") << one << cell << std::vector<G>{{0, 8, 3.25, 0}} << cell << false;
        QTest::newRow("the same glyph of another face") << one << cell << std::vector<G>{{1, 7, 3.25, 0}} << cell << false;
        QTest::newRow("a 64th of a pixel further right")
            << one << cell << std::vector<G>{{0, 7, 3.25 + 1.0 / 64, 0}} << cell << false;
        QTest::newRow("a pixel lower") << one << cell << std::vector<G>{{0, 7, 3.25, 1}} << cell << false;
        QTest::newRow("a wider cell") << one << cell << one << CellBox{0, 0, 13, 64} << false;
        QTest::newRow("a taller cell") << one << cell << one << CellBox{0, 0, 12, 65} << false;
        QTest::newRow("the same glyph as far into a cell further right")
            << one << cell << std::vector<G>{{0, 7, 23.25, 0}} << CellBox{20, 0, 12, 64} << true;
        QTest::newRow("a second glyph reaching in")
            << one << cell << std::vector<G>{{0, 7, 3.25, 0}, {0, 9, 11, 0}} << cell << false;
        QTest::newRow("a glyph near but inking nothing in the cell")
            << one << cell << std::vector<G>{{0, 7, 3.25, 0}, {0, 9, 12, 0}} << cell << true;
    }
    void contentKey()
    {
        QFETCH(std::vector<G>, a);
        QFETCH(CellBox, cellA);
        QFETCH(std::vector<G>, b);
        QFETCH(CellBox, cellB);
        QFETCH(bool, same);
        QCOMPARE(ContentFor(a, cellA) == ContentFor(b, cellB), same);
        HeldCells held;
        QCOMPARE(held.Hold(ContentFor(a, cellA), 7), 0u);
        QCOMPARE(held.Find(ContentFor(b, cellB)), same ? 7u : 0u);
    }

    // Which cells a change copies, and the part of each in view; false where it must be painted.
    void cellsToCopy_data()
    {
        QTest::addColumn<std::vector<G>>("before");
        QTest::addColumn<std::vector<G>>("after");
        QTest::addColumn<CellBox>("changed");
        QTest::addColumn<CellBox>("visible");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<std::vector<Copy>>("copies");

        const CellBox all{0, 0, 60, 64};
        const CellBox last{35, 0, 10, 64};
        QTest::newRow("the last digit: its cell, which runs to the widget's edge")
            << Line() << Line(5) << last << all << true << std::vector<Copy>{{{35, 0, 25, 64}, {35, 0, 25, 64}}};
        QTest::newRow("the last digit half in view: the half shown")
            << Line() << Line(5) << last << CellBox{0, 0, 40, 64} << true
            << std::vector<Copy>{{{35, 0, 25, 64}, {35, 0, 5, 64}}};
        QTest::newRow("out of view: nothing copied, nothing painted")
            << Line() << Line(5) << last << CellBox{0, 0, 30, 64} << true << std::vector<Copy>{};
        QTest::newRow("the changed area over unchanged cells: only the changed one")
            << Line() << Line(5) << all << all << true << std::vector<Copy>{{{35, 0, 25, 64}, {35, 0, 25, 64}}};
        std::vector<G> wide = Line();
        wide[3] = {0, 6, 25, 0, 13};  // the new digit reaches into the cell of the 4 after it
        QTest::newRow("a digit inking its neighbour's cell: both")
            << Line() << wide << CellBox{25, 0, 13, 64} << all << true
            << std::vector<Copy>{{{25, 0, 10, 64}, {25, 0, 10, 64}}, {{35, 0, 25, 64}, {35, 0, 25, 64}}};
        QTest::newRow("nothing changed: nothing copied") << Line() << Line() << all << all << true << std::vector<Copy>{};
        QTest::newRow("the change reaches below the line: painted")
            << Line() << Line(5) << CellBox{35, 0, 10, 65} << all << false << std::vector<Copy>{};
        std::vector<G> shorter = Line();
        shorter.pop_back();
        QTest::newRow("another number of glyphs: painted")
            << Line() << shorter << last << all << false << std::vector<Copy>{};
        std::vector<G> rtl = Line(5);
        std::swap(rtl[3].x, rtl[4].x);
        QTest::newRow("glyphs right to left: painted") << Line() << rtl << all << all << false << std::vector<Copy>{};
        std::vector<G> crowded, crowdedAfter;
        for (std::uint32_t i = 0; i <= CellContent::MostGlyphs; ++i) {
            crowded.push_back({0, i, 0});
            crowdedAfter.push_back({0, i == 0 ? 99 : i, 0});
        }
        QTest::newRow("more glyphs in a cell than it holds: painted")
            << crowded << crowdedAfter << all << all << false << std::vector<Copy>{};
    }
    void cellsToCopy()
    {
        QFETCH(std::vector<G>, before);
        QFETCH(std::vector<G>, after);
        QFETCH(CellBox, changed);
        QFETCH(CellBox, visible);
        std::vector<Copy> copies;
        std::vector<CellContent> contents;
        const bool shown = CellsToCopy(before, after, Read, changed, visible, 60, 64, 0, inks,
                                       [&](const CellBox& cell, const CellBox& inView, const CellContent& content) {
                                           copies.push_back({cell, inView});
                                           contents.push_back(content);
                                       });
        QTEST(shown, "shown");
        if (shown)
            QTEST(copies, "copies");
        // What is copied is what the cell shows now, not what it showed.
        for (size_t i = 0; i < copies.size(); ++i)
            QVERIFY(contents[i] == ContentFor(after, copies[i].cell));
    }

    // Forgotten cells are not shown again; a full store lets the least recently used go.
    void held()
    {
        HeldCells held;
        const auto content = [](std::uint32_t glyph) {
            return ContentFor({{0, glyph, 0}}, CellBox{0, 0, 12, 64});
        };
        for (std::uint32_t i = 1; i <= HeldCells::MostHeld; ++i)
            QCOMPARE(held.Hold(content(i), 100 + i), 0u);
        QCOMPARE(held.Find(content(1)), 101u);  // now the most recently used
        QCOMPARE(held.Hold(content(999), 999), 102u);
        QCOMPARE(held.Find(content(2)), 0u);
        QCOMPARE(held.Find(content(1)), 101u);
        QCOMPARE(held.Size(), HeldCells::MostHeld);
        const std::vector<std::uint32_t> freed = held.Forget();
        QCOMPARE(freed.size(), HeldCells::MostHeld);
        QCOMPARE(held.Find(content(1)), 0u);  // after a change of colour, no cell of the old one
    }

    // Everything copied since the toolkit last painted is handed back to it, once, before it
    // shows its own pixels there; an expose elsewhere leaves it for the next paint.
    void handBack_data()
    {
        QTest::addColumn<QString>("events");  // c: a copy of the next area, p: a paint, e/E: an expose off/over it
        QTest::addColumn<QList<CellBox>>("handedBack");  // at each p, e or E, in order; empty: nothing

        QTest::newRow("nothing copied, nothing handed back") << "pe" << QList<CellBox>{{}, {}};
        QTest::newRow("two ticks' copies handed back together") << "ccp" << QList<CellBox>{{10, 0, 30, 64}};
        QTest::newRow("handed back once") << "cpp" << QList<CellBox>{{10, 0, 10, 64}, {}};
        QTest::newRow("an expose elsewhere keeps it for the paint")
            << "cep" << QList<CellBox>{{}, {10, 0, 10, 64}};
        QTest::newRow("an expose over it hands it back") << "cEp" << QList<CellBox>{{10, 0, 10, 64}, {}};
    }
    void handBack()
    {
        QFETCH(QString, events);
        QFETCH(QList<CellBox>, handedBack);
        CopiedArea copied;
        QList<CellBox> got;
        int next = 10;
        for (const QChar e : events) {
            std::optional<CellBox> area;
            if (e == 'c') {
                copied.Add({next, 0, 10, 64});
                next += 20;
                continue;
            }
            if (e == 'p')
                area = copied.Take();
            else
                area = copied.TakeIfExposed([&](const CellBox&) { return e == 'E'; });
            got << area.value_or(CellBox());
        }
        QCOMPARE(got, handedBack);
    }
};

QTEST_APPLESS_MAIN(tst_CellPlan)
#include "tst_CellPlan.moc"
