// The form-definition reader on small definitions of a form class of the test's own: the
// components it makes and hands to the form's fields, the events it binds by handler name, the
// menu the form names before the menu comes, the scaling of a form designed at another text
// height, and the failures, each naming component and property.
#include <QApplication>
#include <QTest>

#include <vector>

#include "FormReader.h"
#include "TForm.h"
#include "TLabel.h"
#include "TMenuItem.h"
#include "TPopupMenu.h"

namespace {

// A form that publishes a label, a menu with one item, and two handlers.
class TForm2 : public TForm {
public:
    using TForm::TForm;
    const char* ClassName() const override { return "TForm2"; }

    TLabel* Label9 = nullptr;
    TPopupMenu* PopupMenu9 = nullptr;
    TMenuItem* N1 = nullptr;
    std::vector<std::string> ran;  // the handlers run, in order

    // A field takes only a component of its class, as TForm1's do.
    bool SetField(std::string_view name, TComponent* component) override
    {
        if (name == "Label9")
            return take(Label9, component);
        if (name == "PopupMenu9")
            return take(PopupMenu9, component);
        if (name == "N1")
            return take(N1, component);
        return false;
    }

    TNotifyEvent MethodAddress(std::string_view name) override
    {
        if (name != "FormCreate" && name != "N1Click")
            return {};
        return [this, name = std::string(name)](TObject*) { ran.push_back(name); };
    }

private:
    template <class T>
    static bool take(T*& field, TComponent* component)
    {
        return (field = dynamic_cast<T*>(component)) != nullptr;
    }
};

void Read(TForm& form, const QByteArray& definition)
{
    ReadFormFrom(form, std::string_view(definition.constData(), static_cast<size_t>(definition.size())));
}

}  // namespace

class tst_FormReader : public QObject {
    Q_OBJECT

private slots:
    void buildsAndBinds()
    {
        TForm2 form(nullptr);
        Read(form, "object Form2: TForm2\n"
                   "  PopupMenu = PopupMenu9\n"  // before the menu comes
                   "  OnCreate = FormCreate\n"
                   "  object Label9: TLabel\n"
                   "    Left = 4\n"
                   "  end\n"
                   "  object PopupMenu9: TPopupMenu\n"
                   "    object N1: TMenuItem\n"
                   "      Caption = 'あ'\n"
                   "      OnClick = N1Click\n"
                   "    end\n"
                   "  end\n"
                   "end\n");
        QCOMPARE(QString::fromStdString(form.Name()), QString("Form2"));
        QVERIFY(form.Label9);
        QCOMPARE(form.Label9->Left(), 4);
        QVERIFY(form.PopupMenu9);
        QCOMPARE(form.PopupMenu(), form.PopupMenu9);
        QVERIFY(form.N1);
        QCOMPARE(form.PopupMenu9->Items(), std::vector<TMenuItem*>{form.N1});
        // Reading binds the creation handler; running it is the creator's step.
        QVERIFY(form.ran.empty());
        form.DoCreate();
        form.N1->Click();
        QCOMPARE(form.ran, (std::vector<std::string>{"FormCreate", "N1Click"}));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("component");  // inside the form's block
        QTest::addColumn<QString>("message");

        QTest::newRow("a component the form does not publish")
            << QByteArray("object Label8: TLabel\nend") << "Form2.Label8 の読み込み中のエラー: no TLabel field";
        QTest::newRow("a component the form publishes for another class")
            << QByteArray("object Label9: TMenuItem\nend") << "Form2.Label9 の読み込み中のエラー: no TMenuItem field";
        QTest::newRow("a handler the form does not publish")
            << QByteArray("object N1: TMenuItem\n OnClick = N2Click\nend")
            << "N1.OnClick の読み込み中のエラー: no handler N2Click";
        QTest::newRow("an event the component does not have")
            << QByteArray("object Label9: TLabel\n OnClick = N1Click\nend")
            << "Label9.OnClick の読み込み中のエラー: no event OnClick";
        QTest::newRow("a property the component does not have")
            << QByteArray("object Label9: TLabel\n Spin = 3\nend") << "Label9.Spin の読み込み中のエラー: no property Spin";
        QTest::newRow("a class the reader does not know")
            << QByteArray("object Label9: TButton\nend") << "Label9: class TButton is unknown";
        QTest::newRow("the form's own event without a handler")
            << QByteArray("OnCreate = FormDestroy") << "Form2.OnCreate の読み込み中のエラー: no handler FormDestroy";
    }

    void failures()
    {
        QFETCH(QByteArray, component);
        QFETCH(QString, message);

        TForm2 form(nullptr);
        try {
            Read(form, "object Form2: TForm2\n" + component + "\nend\n");
            QFAIL("no EReadError");
        } catch (const EReadError& e) {
            QCOMPARE(QString::fromStdString(e.Message()), message);
        }
    }

    // A form whose "0" measures other than at design time scales its components' edges and
    // label fonts, but not its own size.
    void scaledForm_data()
    {
        QTest::addColumn<int>("designTextHeight");
        QTest::addColumn<QPoint>("corner");
        QTest::addColumn<int>("fontHeight");

        QTest::newRow("same text height: as designed") << 18 << QPoint(4, 6) << 20;
        QTest::newRow("designed with 12: half as large again") << 12 << QPoint(6, 9) << 30;
        QTest::newRow("designed with 24: three quarters, halves up") << 24 << QPoint(3, 5) << 15;
    }

    void scaledForm()
    {
        QFETCH(int, designTextHeight);
        QFETCH(QPoint, corner);
        QFETCH(int, fontHeight);

        const QByteArray definition = "object Form2: TForm2\n"
                                      "  Width = 384\n"
                                      "  Height = 161\n"
                                      "  PixelsPerInch = 96\n"
                                      "  TextHeight = " + QByteArray::number(designTextHeight) + "\n"
                                      "  object Label9: TLabel\n"
                                      "    Left = 4\n"
                                      "    Top = 6\n"
                                      "    Font.Height = -20\n"
                                      "  end\n"
                                      "end\n";
        TForm2 form(nullptr);
        Read(form, definition);
        TLabel* label = form.Label9;
        QVERIFY(label);
        QCOMPARE(QPoint(label->Left(), label->Top()), corner);
        QCOMPARE(label->Font()->Height(), fontHeight);
        QCOMPARE(form.Width(), 384);
        QCOMPARE(form.Height(), 161);
        QCOMPARE(form.Font()->Height(), 13);
    }
};

QTEST_MAIN(tst_FormReader)
#include "tst_FormReader.moc"
