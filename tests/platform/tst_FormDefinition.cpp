// The form-definition reader: nested objects, the kinds of value, the lines it skips, and its
// errors with the line they are on. The main window's own definition is tested as the program
// builds it (tst_TForm1).
#include <QTest>

#include <string>

#include "FormDefinition.h"

namespace {

// The view borrows the array's bytes, so the array must stay alive and unchanged while the parser
// reads it. Callers therefore keep the text in a local or fetched variable.
std::string_view View(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

// A parsed object on one line: Name:Class{Property=<value>|...}(child)(child), so a row shows
// the whole tree, every value's exact extent, and the order of properties and children.
QString Dump(const FormObject& o)
{
    // Properties come out before children wherever they stood in the text, so the tree does not
    // show how the two were interleaved. The kind of a value is not shown either: the string 'x'
    // and the name x both print as <x>.
    QString s = QString::fromStdString(o.Name + ":" + o.ClassName) + "{";
    for (size_t i = 0; i < o.Properties.size(); ++i) {
        // The bar goes between properties, so an object without any prints as {} and one property
        // has no stray separator.
        if (i > 0)
            s += "|";
        // The angle brackets make blanks at either end of a value visible, and let an empty value
        // show as <>.
        s += QString::fromStdString(o.Properties[i].Name + "=<" + o.Properties[i].Value + ">");
    }
    s += "}";
    // Siblings stand side by side and descendants go inside their parent's parentheses: B holding
    // C, followed by D, gives (B(C))(D).
    for (const FormObject& child : o.Children)
        s += "(" + Dump(child) + ")";
    return s;
}

// depth objects, each inside the one before.
QByteArray Nested(int depth)
{
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += "object O" + QByteArray::number(i) + ": TObject\n";
    // As many ends as headers keep the text well formed, so depth is the one thing the parser can
    // object to.
    for (int i = 0; i < depth; ++i)
        text += "end\n";
    return text;
}

}  // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data. Accepted text is
// compared as a dumped tree, refused text by the line and wording of its EReadError, and nesting
// depth by text built on the fly.
class tst_FormDefinition : public QObject {
    Q_OBJECT

private slots:
    void parses_data()
    {
        // Column names and types must match the QFETCH calls in parses(); a mismatch shows up when
        // the test runs, not when it is compiled.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("tree");

        QTest::newRow("an empty object") << QByteArray("object A: TB\nend\n") << "A:TB{}";
        QTest::newRow("no newline after the last end") << QByteArray("object A: TB\nend") << "A:TB{}";
        // Numbers are kept as spelled, not converted: +7 keeps its plus sign.
        QTest::newRow("integers, negative and signed")
            << QByteArray("object A: TB\n  Left = 4\n  Height = -13\n  Top = +7\n  Tag = 0\nend\n")
            << "A:TB{Left=<4>|Height=<-13>|Top=<+7>|Tag=<0>}";
        QTest::newRow("names as values") << QByteArray("object A: TB\n  Color = clWhite\n  AutoSize = True\nend\n")
                                         << "A:TB{Color=<clWhite>|AutoSize=<True>}";
        // Two quotes in a row inside a string stand for one, so 'it''s' has the value it's.
        QTest::newRow("a quote doubled inside a string")
            << QByteArray("object A: TB\n  Caption = 'it''s'\nend\n") << "A:TB{Caption=<it's>}";
        // The outer two of the four quotes delimit the string and the inner two make one quote
        // character.
        QTest::newRow("a string of one quote") << QByteArray("object A: TB\n  Caption = ''''\nend\n")
                                               << "A:TB{Caption=<'>}";
        // A quoted empty string is a value; nothing at all after the = is refused, see "no value"
        // in rejects_data().
        QTest::newRow("an empty string") << QByteArray("object A: TB\n  Caption = ''\nend\n") << "A:TB{Caption=<>}";
        QTest::newRow("a string keeps its blanks, = and brackets")
            << QByteArray("object A: TB\n  Caption = ' a = [b] '\nend\n") << "A:TB{Caption=< a = [b] >}";
        QTest::newRow("Japanese text") << QByteArray("object A: TB\n  Caption = 'ポルカリ ルン♪'\nend\n")
                                       << "A:TB{Caption=<ポルカリ ルン♪>}";
        QTest::newRow("a set of two") << QByteArray("object A: TB\n  Style = [fsBold, fsItalic]\nend\n")
                                      << "A:TB{Style=<fsBold, fsItalic>}";
        // Set members are joined again with a comma and one blank, so the spacing of the source is
        // lost.
        QTest::newRow("a set written tight reads the same")
            << QByteArray("object A: TB\n  Style = [ fsBold,fsItalic ]\nend\n") << "A:TB{Style=<fsBold, fsItalic>}";
        // An empty set and an empty string have the same value text.
        QTest::newRow("an empty set") << QByteArray("object A: TB\n  Style = []\n  Icons = [ ]\nend\n")
                                      << "A:TB{Style=<>|Icons=<>}";
        // A dotted name stays one property name with its dots; it does not open a nested object.
        QTest::newRow("dotted property names")
            << QByteArray("object A: TB\n  Font.Name = 'System'\n  Picture.Data.Size = 1\nend\n")
            << "A:TB{Font.Name=<System>|Picture.Data.Size=<1>}";
        QTest::newRow("blanks around = are optional") << QByteArray("object A: TB\nLeft=4\nTop   =   5\nend\n")
                                                      << "A:TB{Left=<4>|Top=<5>}";
        QTest::newRow("children in the order written")
            << QByteArray("object M: TPopupMenu\n  object K2: TMenuItem\n  end\n  object K1: TMenuItem\n  end\nend\n")
            << "M:TPopupMenu{}(K2:TMenuItem{})(K1:TMenuItem{})";
        // The inner end closes C, so Top goes back to A although it follows the child.
        QTest::newRow("properties after a child stay with the parent")
            << QByteArray("object A: TB\n  Left = 1\n  object C: TD\n    Left = 2\n  end\n  Top = 3\nend\n")
            << "A:TB{Left=<1>|Top=<3>}(C:TD{Left=<2>})";
        // An end closes the innermost open object: the first closes C, the second B, and D then
        // becomes A's second child.
        QTest::newRow("three levels")
            << QByteArray("object A: TA\nobject B: TB\nobject C: TC\nTag = 1\nend\nend\nobject D: TD\nend\nend\n")
            << "A:TA{}(B:TB{}(C:TC{Tag=<1>}))(D:TD{})";
        // Blank lines may also stand before the root object and after its end, where other text is
        // an error.
        QTest::newRow("blank and indented lines, tabs, CRLF")
            << QByteArray("\r\n\tobject A: TB\r\n\r\n\t\tLeft = 4\r\n   \r\n\tend\r\n\r\n") << "A:TB{Left=<4>}";
        QTest::newRow("a tab after object") << QByteArray("object\tA: TB\nend\n") << "A:TB{}";
        QTest::newRow("form feeds and vertical tabs are blanks too")
            << QByteArray("\fobject\vA: TB\n\vLeft = 4\f\nend\f\n") << "A:TB{Left=<4>}";
        // Comments are accepted outside the root object as well as inside it.
        QTest::newRow("comment lines are skipped")
            << QByteArray("// the window\nobject A: TB\n  // its left\n  Left = 4\nend\n// done\n") << "A:TB{Left=<4>}";
        QTest::newRow("blanks around the colon") << QByteArray("object A : TB\nend\n") << "A:TB{}";
        // object and end count as keywords only as whole words; a longer name starting with them
        // is an ordinary property.
        QTest::newRow("a property named like a keyword")
            << QByteArray("object A: TB\n  objectName = 'x'\n  endTime = 2\nend\n") << "A:TB{objectName=<x>|endTime=<2>}";
    }

    void parses()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, tree);

        QCOMPARE(Dump(ParseFormDefinition(View(text))), tree);
    }

    void rejects_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Lines are counted from 1.
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("what");  // part of the message

        QTest::newRow("empty text") << QByteArray() << 1 << "object expected";
        QTest::newRow("a property before any object") << QByteArray("Left = 1\nobject A: TB\nend\n") << 1
                                                      << "object expected";
        // The error is placed on the last line of the text, not on the header left open. The final
        // newline does not start a third line.
        QTest::newRow("missing end") << QByteArray("object A: TB\n  Left = 1\n") << 2 << "end expected for A";
        // The one end closes C, the innermost object, so A is the object reported as open.
        QTest::newRow("missing end of a child takes the parent's")
            << QByteArray("object A: TB\n  object C: TD\n    Left = 1\nend\n") << 4 << "end expected for A";
        QTest::newRow("stray end") << QByteArray("object A: TB\nend\nend\n") << 3 << "end without its object";
        QTest::newRow("text after the last end") << QByteArray("object A: TB\nend\nLeft = 1\n") << 3
                                                 << "text after the last end";
        QTest::newRow("a second root object") << QByteArray("object A: TB\nend\nobject C: TD\nend\n") << 3
                                              << "text after the last end";
        QTest::newRow("line without =") << QByteArray("object A: TB\n  Left 4\nend\n") << 2
                                        << "Property = value expected";
        // "end." is not the keyword, so the line is read as a property and fails for want of an =.
        QTest::newRow("end with more on its line") << QByteArray("object A: TB\nend.\n") << 2
                                                   << "Property = value expected";
        QTest::newRow("no value") << QByteArray("object A: TB\n  Left =\nend\n") << 2 << "value expected";
        QTest::newRow("no property name") << QByteArray("object A: TB\n  = 4\nend\n") << 2 << "property name expected";
        QTest::newRow("two words as the name") << QByteArray("object A: TB\n  Left Top = 4\nend\n") << 2
                                               << "property name expected";
        QTest::newRow("an empty part of a dotted name") << QByteArray("object A: TB\n  Font..Height = 4\nend\n") << 2
                                                        << "property name expected";
        QTest::newRow("a name ending in a dot") << QByteArray("object A: TB\n  Font. = 4\nend\n") << 2
                                                << "property name expected";
        QTest::newRow("unterminated string") << QByteArray("object A: TB\n  Caption = 'abc\nend\n") << 2
                                             << "unterminated string";
        // The last two quotes are read as one quote character, which leaves the string without a
        // closing one.
        QTest::newRow("string ending in a doubled quote") << QByteArray("object A: TB\n  Caption = 'it''\nend\n") << 2
                                                          << "unterminated string";
        QTest::newRow("a lone quote") << QByteArray("object A: TB\n  Caption = '\nend\n") << 2
                                      << "unterminated string";
        QTest::newRow("text after a string") << QByteArray("object A: TB\n  Caption = 'a' b\nend\n") << 2
                                             << "text after a quoted string";
        // The expected text is just a piece of the message, enough to tell this error from the
        // others.
        QTest::newRow("two numbers") << QByteArray("object A: TB\n  Left = 4 5\nend\n") << 2 << "a number, a name";
        QTest::newRow("digits then letters") << QByteArray("object A: TB\n  Left = 12px\nend\n") << 2
                                             << "a number, a name";
        QTest::newRow("a sign alone") << QByteArray("object A: TB\n  Left = -\nend\n") << 2 << "a number, a name";
        QTest::newRow("unterminated set") << QByteArray("object A: TB\n  Style = [fsBold\nend\n") << 2
                                          << "unterminated set";
        QTest::newRow("text after a set") << QByteArray("object A: TB\n  Style = [fsBold] x\nend\n") << 2
                                          << "text after a set";
        QTest::newRow("a second closing bracket") << QByteArray("object A: TB\n  Style = [fsBold]]\nend\n") << 2
                                                  << "text after a set";
        QTest::newRow("a doubled comma in a set") << QByteArray("object A: TB\n  Style = [a,,b]\nend\n") << 2
                                                  << "a name expected in the set";
        QTest::newRow("a comma at the end of a set") << QByteArray("object A: TB\n  Style = [a, ]\nend\n") << 2
                                                     << "a name expected in the set";
        QTest::newRow("a string in a set") << QByteArray("object A: TB\n  Style = ['a']\nend\n") << 2
                                           << "a name expected in the set";
        QTest::newRow("header without colon") << QByteArray("object A TB\nend\n") << 1 << "object Name: TClass";
        QTest::newRow("header without name") << QByteArray("object : TB\nend\n") << 1 << "object Name: TClass";
        QTest::newRow("header without class") << QByteArray("object A:\nend\n") << 1 << "object Name: TClass";
        QTest::newRow("more after the class") << QByteArray("object A: TB extra\nend\n") << 1 << "object Name: TClass";
        QTest::newRow("a second colon") << QByteArray("object A: TB: TC\nend\n") << 1 << "object Name: TClass";
        // A name may not start with a digit, and the line reported is the child's, not the
        // parent's.
        QTest::newRow("a child's bad header") << QByteArray("object A: TB\n  object 1C: TD\n  end\nend\n") << 2
                                              << "object Name: TClass";
        // Blank and comment lines still count, so the number is the line an editor shows.
        QTest::newRow("blank and comment lines are counted")
            << QByteArray("\n// form\nobject A: TB\n\n  Left 4\nend\n") << 5 << "Property = value expected";
        QTest::newRow("CRLF lines are counted once") << QByteArray("object A: TB\r\n\r\n  Left 4\r\nend\r\n") << 3
                                                     << "Property = value expected";
    }

    void rejects()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QString, what);

        try {
            ParseFormDefinition(View(text));
            // Reached when the text was accepted; QFAIL records the failure and leaves the slot.
            QFAIL("no EReadError");
        } catch (const EReadError& e) {
            const QString message = QString::fromStdString(e.Message());
            QVERIFY2(message.startsWith(QString("form definition, line %1: ").arg(line)), qPrintable(message));
            QVERIFY2(message.contains(what), qPrintable(message));
        }
    }

    void nesting_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("accepted");

        // The root counts as the first level, so 64 levels are the root and 63 descendants.
        QTest::newRow("64 levels are read") << 64 << true;
        QTest::newRow("65 levels are refused") << 65 << false;
        // Far deeper than any stack would survive if the reader simply recursed.
        QTest::newRow("two hundred thousand levels are refused") << 200'000 << false;
    }

    void nesting()
    {
        QFETCH(int, depth);
        QFETCH(bool, accepted);

        // The text is kept in a variable because the view passed to the parser does not own it.
        const QByteArray text = Nested(depth);
        try {
            FormObject o = ParseFormDefinition(View(text));
            QVERIFY(accepted);
            // Counting starts at 1 for the root and follows first children, which is enough
            // because Nested() gives an object at most one child. For 64 levels the loop takes 63
            // steps.
            int levels = 1;
            for (const FormObject* p = &o; !p->Children.empty(); p = &p->Children.front())
                ++levels;
            QCOMPARE(levels, depth);
        } catch (const EReadError& e) {
            // If the depth should have been accepted, the parser's own message is shown as the
            // reason for the failure.
            QVERIFY2(!accepted, e.what());
            QVERIFY2(QString::fromStdString(e.Message()).contains("line 65: objects nested too deep"), e.what());
        }
    }
};

// No application object is created, as these tests need neither an event loop nor a window.
QTEST_APPLESS_MAIN(tst_FormDefinition)
#include "tst_FormDefinition.moc"
