// The main window as the program builds it, with ticks that come only when the test says and
// a clock that stands still: its components and their places, the empty labels before the
// first tick, the clock line after one, the size lock, the menu on the right button anywhere,
// the error box for a failing handler, and a timer the system refuses.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QAccessible>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>
#include <stdexcept>

#include "FormDefinition.h"
#include "SysUtils.h"
#include "TApplication.h"
#include "TestSupport.h"
#include "WidgetSupport.h"
#include "Unit1.h"

Q_DECLARE_METATYPE(TDateTime)

namespace {

// The text a label shows, as assistive technology reads it.
QString Shown(TLabel* label)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label->Widget());
    return a ? a->text(QAccessible::Name) : QStringLiteral("(not accessible)");
}
QString Text(const String& s) { return QString::fromStdString(s); }

const TDateTime StartTime = TDateTime::FromParts(1996, 5, 12, 15, 30, 0);

// A menu item as the window's definition, compiled into the program, gives it.
struct DefinedItem {
    QString name, caption, onClick;
};

// The menu items of the window's definition, in their order: the moods the menu offers.
QList<DefinedItem> DefinedMenuItems()
{
    QFile file(QStringLiteral(":/TForm1.dfm"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    const FormObject form = ParseFormDefinition({text.constData(), static_cast<std::size_t>(text.size())});
    QList<DefinedItem> items;
    for (const FormObject& component : form.Children) {
        if (component.ClassName != "TPopupMenu")
            continue;
        for (const FormObject& item : component.Children) {
            DefinedItem defined{QString::fromStdString(item.Name), {}, {}};
            for (const FormProperty& p : item.Properties) {
                if (p.Name == "Caption")
                    defined.caption = QString::fromStdString(p.Value);
                if (p.Name == "OnClick")
                    defined.onClick = QString::fromStdString(p.Value);
            }
            items << defined;
        }
    }
    return items;
}

// TForm1 with the lookups by name that the form definition's reader uses.
struct PublishedForm1 : TForm1 {
    PublishedForm1() : TForm1(nullptr) {}
    using TForm1::MethodAddress;
    using TForm1::SetField;
};

}  // namespace

class tst_TForm1 : public QObject {
    Q_OBJECT

    TempDir config_;
    const ScopedFakeTicks ticks_;
    std::unique_ptr<ScopedNow> clock_;

    void createForm()
    {
        Application->CreateForm(Form1);
        QVERIFY(Form1);
    }

    void showForm()
    {
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1->WindowWidget()));
    }

    QMenu* menu() const { return Form1->PopupMenu1->Menu(); }

private slots:
    void initTestCase()
    {
        StartWithDefaultSettings(config_);  // fonts as the program has them
    }

    void init()
    {
        Application->SetTitle("ポルカリ");
        clock_ = std::make_unique<ScopedNow>(StartTime);
        createForm();
    }

    void cleanup()
    {
        delete Form1;
        Form1 = nullptr;
        clock_.reset();
    }

    void components_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("corner");
        QTest::addColumn<QSize>("size");  // empty: as large as its text

        QTest::newRow("picture") << "Image1" << QPoint(4, 4) << QSize(124, 124);
        QTest::newRow("date line") << "Label1" << QPoint(144, 12) << QSize();
        QTest::newRow("clock line") << "Label2" << QPoint(136, 64) << QSize();
    }

    void components()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, corner);
        QFETCH(QSize, size);

        auto* control = dynamic_cast<TControl*>(Form1->FindComponent(name.toStdString()));
        QVERIFY(control);
        QCOMPARE(QPoint(control->Left(), control->Top()), corner);
        if (size.isValid())
            QCOMPARE(QSize(control->Width(), control->Height()), size);
        // In the client area, in client coordinates.
        QCOMPARE(control->Widget()->parentWidget(), Form1->ClientWidget());
        QVERIFY(!control->Widget()->isHidden());
    }

    // The window's components in the order its definition makes them, then the menu's items.
    void componentsInOrder()
    {
        QCOMPARE(Text(Form1->Name()), QString("Form1"));
        QCOMPARE(QString(Form1->ClassName()), QString("TForm1"));
        QStringList names;
        for (TComponent* c : Form1->Components())
            names << Text(c->Name()) + ": " + c->ClassName();
        QStringList expected{"Image1: TImage", "Label1: TLabel", "Label2: TLabel", "Timer1: TTimer",
                             "PopupMenu1: TPopupMenu"};
        const QList<DefinedItem> items = DefinedMenuItems();
        QVERIFY(!items.isEmpty());
        for (const DefinedItem& item : items)
            expected << item.name + ": TMenuItem";
        QCOMPARE(names, expected);
        QVERIFY(Form1->Timer1->Enabled());
        QCOMPARE(Form1->Timer1->Interval(), 1000u);
        QCOMPARE(Form1->PopupMenu(), Form1->PopupMenu1);
    }

    // The published fields of the picture, the lines, the timer and the menu hold the component
    // of their name, and are declared in the order the definition makes the components. (The
    // menu items' fields are published by the same rows; a definition's item without one fails
    // the read, which tst_FormReader shows.)
    void publishedFields()
    {
        const std::pair<QString, TComponent*> fields[] = {
            {"Image1", Form1->Image1}, {"Label1", Form1->Label1}, {"Label2", Form1->Label2},
            {"Timer1", Form1->Timer1}, {"PopupMenu1", Form1->PopupMenu1},
        };
        QStringList published, held;
        for (const auto& [name, field] : fields) {
            published << name;
            held << (field && field == Form1->FindComponent(name.toStdString()) ? name : "(empty)");
        }
        QStringList made;
        for (TComponent* c : Form1->Components())
            made << Text(c->Name());
        QCOMPARE(held, published);
        QCOMPARE(published, made.mid(0, published.size()));
    }

    // A name the definition gives that the form does not publish, or publishes for another
    // class, is refused, so that the reader can say so instead of leaving a field empty.
    void lookupsByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("componentClass");
        QTest::addColumn<bool>("field");
        QTest::addColumn<bool>("handler");

        QTest::newRow("a label's field") << "Label2" << "TLabel" << true << false;
        QTest::newRow("a menu item's field") << "K6" << "TMenuItem" << true << false;
        QTest::newRow("a menu item in a label's field") << "Label2" << "TMenuItem" << false << false;
        QTest::newRow("a field given a component of another class") << "Label1" << "TImage" << false << false;
        QTest::newRow("a name that is not published") << "Label3" << "TLabel" << false << false;
        QTest::newRow("names are exact") << "label1" << "TLabel" << false << false;
        QTest::newRow("a handler") << "K6Click" << "TLabel" << false << true;
        QTest::newRow("the creation handler") << "FormCreate" << "TLabel" << false << true;
        QTest::newRow("a handler's name in another case") << "formcreate" << "TLabel" << false << false;
    }

    void lookupsByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, componentClass);
        QFETCH(bool, field);
        QFETCH(bool, handler);

        PublishedForm1 form;
        std::unique_ptr<TComponent> component;
        if (componentClass == "TImage")
            component = std::make_unique<TImage>(nullptr);
        else if (componentClass == "TMenuItem")
            component = std::make_unique<TMenuItem>(nullptr);
        else
            component = std::make_unique<TLabel>(nullptr);
        QCOMPARE(form.SetField(name.toStdString(), component.get()), field);
        QCOMPARE(bool(form.MethodAddress(name.toStdString())), handler);
        if (name == "Label1")
            QVERIFY(!form.Label1);
        if (name == "Label2")
            QCOMPARE(static_cast<TComponent*>(form.Label2), field ? component.get() : nullptr);
    }

    void labelsEmptyBeforeTheFirstTick()
    {
        showForm();
        QCoreApplication::processEvents();
        QCOMPARE(Text(Form1->Label1->Caption()), QString());
        QCOMPARE(Text(Form1->Label2->Caption()), QString());
        QCOMPARE(Shown(Form1->Label1), QString());
        QCOMPARE(Shown(Form1->Label2), QString());
    }

    // Both lines fit a client area 128 pixels high: no vertical scroll bar before the first
    // tick, nor with the clock as it opens (whose horizontal scroll bar takes its own height).
    void noVerticalScrollBarIn128Pixels_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("clientHeight");  // above the horizontal scroll bar, if one shows

        QTest::newRow("empty labels, 128 high") << false << 128;
        QTest::newRow("empty labels, 132 high as under openbox") << false << 132;
        QTest::newRow("the clock as opened, 128 high") << true << 128;
    }

    void noVerticalScrollBarIn128Pixels()
    {
        QFETCH(bool, ticked);
        QFETCH(int, clientHeight);

        clock_->Set(TDateTime::FromParts(1996, 5, 12, 15, 30, 1));
        showForm();
        if (ticked)
            Tick();
        Form1->Label1->ResolveFont();
        Form1->Label2->ResolveFont();

        auto* client = Form1->WindowWidget()->findChild<QScrollArea*>();
        QVERIFY(client);
        const int bar = ticked ? client->horizontalScrollBar()->sizeHint().height() : 0;
        client->resize(376, clientHeight + bar);
        QCOMPARE(client->horizontalScrollBar()->isVisible(), ticked);  // the clock is wider than the window
        // The scroll bars follow the canvas's size once the posted layout requests are handled.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(client->viewport()->height(), clientHeight);
        QVERIFY(!client->verticalScrollBar()->isVisible());
    }

    // The date line's parentheses reach below its line, into the rows between it and the clock
    // line, while the lines, the client area's extent and what assistive technology is told
    // stay those of the characters' height.
    void dateLineInksBelowItsFoot()
    {
        showForm();
        Tick();
        Form1->Label1->SetCaption("12/20 (日)");
        QCoreApplication::processEvents();

        TLabel* lines[] = {Form1->Label1, Form1->Label2};
        for (TLabel* line : lines) {
            QCOMPARE(line->Height(), line == Form1->Label1 ? 48 : 64);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(line->Widget());
            QVERIFY(a);
            QCOMPARE(a->rect().size(), QSize(line->Width(), line->Height()));
        }
        QWidget* canvas = Form1->ClientWidget();
        QCOMPARE(canvas->size(), QSize(std::max(Form1->Label1->Left() + Form1->Label1->Width(),
                                                Form1->Label2->Left() + Form1->Label2->Width()),
                                       128));

        const QImage shown = canvas->grab().toImage();
        const QFontMetrics metrics(Form1->Label1->Widget()->font());
        const int left = Form1->Label1->Left() + metrics.horizontalAdvance("12/20 ");
        const int right = Form1->Label1->Left() + metrics.horizontalAdvance("12/20 (");
        int inked = 0;
        for (int y = 60; y < 64; ++y)
            for (int x = left; x < right; ++x)
                inked += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
        QVERIFY2(inked > 0, qPrintable(QString("nothing inked in rows 60 to 63 from x = %1 to %2").arg(left).arg(right)));
    }

    void clockLine_data()
    {
        QTest::addColumn<TDateTime>("at");
        QTest::addColumn<QString>("text");

        QTest::newRow("afternoon") << TDateTime::FromParts(1996, 5, 12, 15, 30, 1) << "3:30:01 pm";
        QTest::newRow("morning, no leading zero") << TDateTime::FromParts(1996, 5, 12, 9, 5, 7) << "9:05:07 am";
        QTest::newRow("midnight is 12 am") << TDateTime::FromParts(1996, 5, 13) << "12:00:00 am";
        QTest::newRow("noon is 12 pm") << TDateTime::FromParts(1996, 5, 12, 12, 0, 0) << "12:00:00 pm";
        QTest::newRow("the hundredths do not round up") << TDateTime::FromParts(1996, 5, 12, 23, 59, 59, 990)
                                                        << "11:59:59 pm";
    }

    void clockLine()
    {
        QFETCH(TDateTime, at);
        QFETCH(QString, text);

        clock_->Set(at);
        Tick();
        QCOMPARE(Text(Form1->Label2->Caption()), text);
        QCOMPARE(Shown(Form1->Label2), text);
        // The tick writes the clock line only.
        QCOMPARE(Text(Form1->Label1->Caption()), QString());
        QCOMPARE(QPoint(Form1->Label2->Left(), Form1->Label2->Top()), QPoint(136, 64));
    }

    // The main form's icon is the application's too, which the error box and task bars use.
    void applicationTakesTheFormsIcon()
    {
        const QIcon icon = QGuiApplication::windowIcon();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.cacheKey(), Form1->WindowWidget()->windowIcon().cacheKey());
        QCOMPARE(icon.pixmap(32, 32).size(), QSize(32, 32));
    }

    // The size lock (WMGetMinMaxInfo) as the window keeps it: no size asked for, smaller (its
    // least tracking size) or larger (its most), changes it. A window manager's maximise is put
    // back as the desktops do it (tests/e2e).
    void sizeLock_data()
    {
        QTest::addColumn<QSize>("asked");

        QTest::newRow("the definition's 384 x 161") << QSize(384, 161);
        QTest::newRow("larger") << QSize(800, 600);
        QTest::newRow("smaller") << QSize(100, 40);
        QTest::newRow("wider only") << QSize(500, 155);
        QTest::newRow("taller only") << QSize(376, 300);
    }

    void sizeLock()
    {
        QFETCH(QSize, asked);

        showForm();
        QWidget* window = Form1->WindowWidget();
        // The outer size is locked, frame included; the client is what the frame leaves.
        const QSize frame = window->frameGeometry().size() - window->geometry().size();
        QCOMPARE(window->frameGeometry().size(), QSize(376, 155));
        window->resize(asked);
        QCOMPARE(window->frameGeometry().size(), QSize(376, 155));
        QCOMPARE(window->size(), QSize(376, 155) - frame);
        QCOMPARE(window->minimumSize(), QSize(376, 155) - frame);
        QCOMPARE(window->maximumSize(), QSize(376, 155) - frame);
    }

    void rightButtonOpensTheMenu_data()
    {
        QTest::addColumn<QString>("over");
        QTest::addColumn<QPoint>("at");  // client coordinates

        QTest::newRow("over the clock line") << "Label2" << QPoint(150, 90);
        QTest::newRow("over the picture") << "Image1" << QPoint(60, 60);
        QTest::newRow("just inside the picture's corner") << "Image1" << QPoint(5, 5);
        QTest::newRow("over the date line") << "Label1" << QPoint(146, 20);
        QTest::newRow("bare window at the top right") << "" << QPoint(370, 4);
        QTest::newRow("bare window below the picture") << "" << QPoint(2, 131);
        // The scroll bar, while the clock line reaches past the client area.
        QTest::newRow("the bottom edge") << "" << QPoint(2, 148);
        QTest::newRow("bare window between picture and clock") << "" << QPoint(131, 100);
    }

    void rightButtonOpensTheMenu()
    {
        QFETCH(QString, over);
        QFETCH(QPoint, at);

        clock_->Set(TDateTime::FromParts(1996, 5, 12, 15, 30, 1));
        Tick();  // the clock line as wide as it usually is
        showForm();
        QWidget* window = Form1->WindowWidget();
        QWidget* target = window->childAt(at);
        QVERIFY(target);
        if (!over.isEmpty())
            QCOMPARE(target, dynamic_cast<TControl*>(Form1->FindComponent(over.toStdString()))->Widget());
        else
            QVERIFY(!Form1->FindComponent(target->objectName().toStdString()));  // none of the components

        QVERIFY(!menu()->isVisible());
        QTest::mousePress(target, Qt::RightButton, Qt::NoModifier, target->mapFrom(window, at));
        QVERIFY(menu()->isVisible());
        QCOMPARE(menu()->pos(), window->mapToGlobal(at));
        QTest::mouseRelease(target, Qt::RightButton, Qt::NoModifier, target->mapFrom(window, at));
        QVERIFY(menu()->isVisible());
        menu()->hide();
        // Opening the menu chose nothing.
        QCOMPARE(Text(Form1->Label1->Caption()), QString());
    }

    void leftButtonOpensNothing()
    {
        showForm();
        QWidget* target = Form1->Image1->Widget();
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QVERIFY(!menu()->isVisible());
    }

    // The menu offers the definition's items, in its order, each as a plain command; what
    // each one does is tst_Moods'.
    void menuItems()
    {
        QStringList captions;
        const QList<QAction*> actions = menu()->actions();
        for (QAction* a : actions) {
            captions << a->text();
            QVERIFY(!a->isSeparator());
            QVERIFY(!a->isCheckable());
            QVERIFY(a->isEnabled());
            QVERIFY(a->shortcut().isEmpty());
        }
        QStringList defined, names;
        for (const DefinedItem& item : DefinedMenuItems())
            defined << item.caption;
        QVERIFY(!defined.isEmpty());
        QCOMPARE(captions, defined);
        const std::vector<TMenuItem*>& items = Form1->PopupMenu1->Items();
        QCOMPARE(actions.size(), qsizetype(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i)
            QCOMPARE(actions[qsizetype(i)], items[i]->Action());
    }

    // Qt destroys a closed window; the menu, opened again and again for weeks, keeps its own.
    void menuKeepsItsWindow_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("chosen");  // times the first item ran over two openings

        QTest::newRow("closed with Escape") << QList<int>{Qt::Key_Escape} << 0;
        QTest::newRow("an item chosen") << QList<int>{Qt::Key_Down, Qt::Key_Return} << 2;
    }

    void menuKeepsItsWindow()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, chosen);

        showForm();
        int ran = 0;
        Form1->K1->SetOnClick([&](TObject*) { ++ran; });
        QPointer<QWindow> first;
        for (int opening = 1; opening <= 2; ++opening) {
            Form1->PopupMenu1->Popup(10, 10);
            QVERIFY(QTest::qWaitForWindowExposed(menu()));
            if (opening == 1)
                first = menu()->windowHandle();
            QVERIFY(first);
            QCOMPARE(menu()->windowHandle(), first.data());
            for (int key : keys)
                QTest::keyClick(menu(), Qt::Key(key));
            QTRY_VERIFY(!menu()->isVisible());
            QVERIFY2(first && menu()->testAttribute(Qt::WA_WState_Created), "the closed menu lost its window");
        }
        QCOMPARE(ran, chosen);
    }

    void failingHandler_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("platformFailure");  // else a std::exception
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");

        const QString a31 = QString(31, QChar(u'あ'));
        QTest::newRow("the day message as caption")
            << "のんびりしたいね" << true << "ファイル 2.bmp は開けません" << "のんびりしたいね"
            << "ファイル 2.bmp は開けません。";
        QTest::newRow("63 bytes fit") << "a" + a31 << true << "失敗" << "a" + a31 << "失敗。";
        QTest::newRow("64 bytes lose the character that would be split")
            << a31 + "い" << true << "失敗" << a31 << "失敗。";
        QTest::newRow("long ASCII cut at 63 bytes") << QString(70, 'x') << true << "失敗" << QString(63, 'x')
                                                    << "失敗。";
        QTest::newRow("a standard exception shows its text") << "ポルカリ" << false << "out of range" << "ポルカリ"
                                                             << "out of range。";
        QTest::newRow("an empty message still gets its stop") << "ポルカリ" << true << "" << "ポルカリ" << "。";
    }

    void failingHandler()
    {
        QFETCH(QString, title);
        QFETCH(bool, platformFailure);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(QString, text);

        showForm();
        Application->SetTitle(title.toStdString());
        Form1->K1->SetOnClick([&](TObject*) {
            if (platformFailure)
                throw EFOpenError(message.toStdString());
            throw std::out_of_range(message.toStdString());
        });

        ErrorBoxCloser closer;
        menu()->actions().at(0)->trigger();
        QCOMPARE(closer.boxes.size(), size_t(1));
        QCOMPARE(closer.boxes[0].caption, caption);
        QCOMPARE(closer.boxes[0].text, text);
        QCOMPARE(closer.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(closer.boxes[0].buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(closer.boxes[0].modality, Qt::ApplicationModal);
        QVERIFY(closer.boxes[0].activeModal);

        // The program goes on: the box is gone and the next tick still writes the clock.
        QVERIFY(!QApplication::activeModalWidget());
        clock_->Set(TDateTime::FromParts(1996, 5, 12, 15, 30, 2));
        Tick();
        QCOMPARE(Text(Form1->Label2->Caption()), QString("3:30:02 pm"));
        QVERIFY(Form1->WindowWidget()->isVisible());
    }

    void failingTickShowsTheBoxAndKeepsTicking()
    {
        showForm();
        ErrorBoxCloser closer;
        int ticks = 0;
        Form1->Timer1->SetOnTimer([&](TObject*) {
            if (++ticks == 1)
                throw Exception("一回目");
            Form1->Timer1Timer(Form1->Timer1);
        });
        Tick();
        QCOMPARE(closer.boxes.size(), size_t(1));
        QCOMPARE(closer.boxes[0].text, QString("一回目。"));
        clock_->Set(TDateTime::FromParts(1996, 5, 12, 15, 30, 3));
        Tick();
        QCOMPARE(ticks, 2);
        QCOMPARE(Text(Form1->Label2->Caption()), QString("3:30:03 pm"));
    }

    // One box for every failure, shown again with each message: a box made afresh each time
    // left memory behind in the toolkit.
    void errorBoxIsKept()
    {
        showForm();
        int clicks = 0;
        Form1->K1->SetOnClick([&](TObject*) { throw Exception(++clicks == 1 ? "一回目" : "二回目"); });
        QPointer<QMessageBox> firstBox;
        QPointer<QWindow> firstWindow;
        for (const QString text : {"一回目。", "二回目。"}) {
            ErrorBoxCloser closer;
            menu()->actions().at(0)->trigger();
            QCOMPARE(closer.boxes.size(), size_t(1));
            QCOMPARE(closer.boxes[0].text, text);
            auto* box = qobject_cast<QMessageBox*>(closer.boxes[0].box);
            QVERIFY(box);
            if (!firstBox) {
                firstBox = box;
                firstWindow = box->windowHandle();
            }
            QCOMPARE(box, firstBox.data());
            QVERIFY(firstWindow);
            QCOMPARE(box->windowHandle(), firstWindow.data());
            QVERIFY(!box->isVisible());
            QVERIFY2(box->testAttribute(Qt::WA_WState_Created), "the closed box lost its window");
        }
    }

    // A tick that fails while the box shows gets a box of its own on top; both close in turn.
    void failureBehindTheBoxGetsItsOwnBox()
    {
        showForm();
        int ticks = 0;
        Form1->Timer1->SetOnTimer([&](TObject*) { throw Exception(++ticks == 1 ? "一回目" : "二回目"); });
        QStringList shown;
        QList<QWidget*> boxes;
        const auto activeBox = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
        QTimer behind;  // the second tick, while the first box shows
        behind.setInterval(0);
        QObject::connect(&behind, &QTimer::timeout, [&] {
            if (activeBox() && ticks == 1) {
                behind.stop();
                Tick();
            }
        });
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QMessageBox* box = activeBox();
            if (!box || ticks < 2)
                return;
            shown << box->text();
            boxes << box;
            box->button(QMessageBox::Ok)->click();
        });
        behind.start();
        closer.start();
        Tick();
        QCOMPARE(shown, QStringList({"二回目。", "一回目。"}));
        QVERIFY(boxes[0] != boxes[1]);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Each tick repaints the clock line and nothing else, even when it changes width.
    void tickRepaintsOnlyTheClock_data()
    {
        QTest::addColumn<TDateTime>("from");
        QTest::addColumn<TDateTime>("to");

        QTest::newRow("next second") << TDateTime::FromParts(1996, 5, 12, 15, 30, 1)
                                     << TDateTime::FromParts(1996, 5, 12, 15, 30, 2);
        QTest::newRow("widens at ten o'clock") << TDateTime::FromParts(1996, 5, 12, 9, 59, 59)
                                               << TDateTime::FromParts(1996, 5, 12, 10, 0, 0);
        QTest::newRow("narrows at one o'clock") << TDateTime::FromParts(1996, 5, 12, 12, 59, 59)
                                                << TDateTime::FromParts(1996, 5, 12, 13, 0, 0);
    }

    void tickRepaintsOnlyTheClock()
    {
        QFETCH(TDateTime, from);
        QFETCH(TDateTime, to);

        showForm();
        clock_->Set(from);
        Tick();
        {
            EventCounter settled(Form1->Label2->Widget());
            QTRY_VERIFY(settled.count > 0);
        }
        EventCounter clock(Form1->Label2->Widget());
        EventCounter date(Form1->Label1->Widget());
        EventCounter picture(Form1->Image1->Widget());
        clock_->Set(to);
        Tick();
        // The window paints everything that is due at once: when the clock has painted,
        // anything else would have too.
        QTRY_VERIFY(clock.count > 0);
        // The canvas grows and shrinks with the clock line; that must not repaint the rest.
        QCOMPARE(date.count, 0);
        QCOMPARE(picture.count, 0);
    }

    void refusedTimer()
    {
        cleanup();
        {
            const ScopedFakeTicks refusing(FakeTicks::Refusing);
            try {
                Application->CreateForm(Form1);
                QFAIL("no EReadError");
            } catch (const EReadError& e) {
                QCOMPARE(Text(e.Message()), QString("Timer1.OnTimer の読み込み中のエラー: タイマーを取得できません"));
            }
        }
        QVERIFY(!Form1);
        QVERIFY(!Application->MainForm());
        // The half-built window is gone with it.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->metaObject()->className()));
        init();
    }
};

QTEST_MAIN(tst_TForm1)
#include "tst_TForm1.moc"
