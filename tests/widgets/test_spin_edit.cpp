// The delay spin box driven through real key and mouse events: typing filter,
// steps by key and button, auto-repeat, paste, the rewrite when the focus leaves,
// and how often OnChange fires.
#include "platform/controls/t_spin_edit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// A window with the box between another edit box and a push button.
struct Form {
    // Bounds and the first value are set before OnChange is assigned, so the setup does not count
    // as a change and each form starts with changes at 0.
    Form()
    {
        // Adding the widgets to this layout makes them children of the window, which deletes them
        // with itself; the pointers in Form own nothing.
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(box);
        layout->addWidget(button);
        // Without this, Tab would follow the order of the layout and go from the box to the
        // button. It comes after the widgets are added because both must already be in the same
        // window.
        window.setTabOrder(box, other);
        box->SetMinValue(1);
        box->SetMaxValue(300);
        box->SetIncrement(1);
        box->SetValue(1);
        box->OnChange = [this] { ++changes; };
        window.show();
    }

    QWidget window;
    QLineEdit* other = new QLineEdit;
    TSpinEdit* box = new TSpinEdit;
    QPushButton* button = new QPushButton("Other");
    int changes = 0;
};

// A name that is not in the table gives Qt::Key_unknown rather than a failure, so a row that uses
// another key needs an entry here first.
Qt::Key KeyNamed(const QString& name)
{
    static const QHash<QString, Qt::Key> keys{
        {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},
        {"Return", Qt::Key_Return},
        {"Enter", Qt::Key_Enter},
        {"Backspace", Qt::Key_Backspace},
        {"Home", Qt::Key_Home},
        {"Tab", Qt::Key_Tab},
        {"A", Qt::Key_A},
        {"V", Qt::Key_V},
        {"X", Qt::Key_X},
        {"Z", Qt::Key_Z},
    };
    return keys.value(name, Qt::Key_unknown);
}

// Runs one action on the form. Actions: "type:<text>", "key:<name>",
// "ctrl:<letter>", "repeat:<name>" (an auto-repeated press), "clip:<text>"
// (puts text on the clipboard), "click:Up" or "click:Down" (an arrow button),
// "leave" (Tab to the other box).
void Run(Form& form, const QString& action)
{
    const QString verb = action.section(':', 0, 0);
    // Takes everything after the first colon, blanks included, so "clip: 42 " puts " 42 " on the
    // clipboard.
    const QString argument = action.section(':', 1);
    if (verb == "type") {
        // Sends a separate press and release for each character, so "type:000" can fire OnChange
        // three times.
        QTest::keyClicks(form.box, argument);
    } else if (verb == "key") {
        QTest::keyClick(form.box, KeyNamed(argument));
    } else if (verb == "ctrl") {
        QTest::keyClick(form.box, KeyNamed(argument), Qt::ControlModifier);
    } else if (verb == "repeat") {
        // The last argument marks the press as an auto-repeat, and no release follows, as with a
        // key that is held down. The event lives on the stack, so it must be sent synchronously
        // and not posted.
        QKeyEvent press(QEvent::KeyPress, KeyNamed(argument), Qt::NoModifier, QString(), true);
        QApplication::sendEvent(form.box, &press);
    } else if (verb == "clip") {
        QGuiApplication::clipboard()->setText(argument);
    } else if (verb == "click") {
        QTest::mouseClick(argument == "Up" ? form.box->UpButton() : form.box->DownButton(), Qt::LeftButton);
    } else if (verb == "leave") {
        QTest::keyClick(form.box, Qt::Key_Tab);
    } else {
        // QFAIL marks the test as failed and by default returns from Run only; the loop in edits()
        // goes on with the next action.
        QFAIL(qPrintable("unknown action " + action));
    }
}

}  // namespace

// Qt Test runs each private slot as a test, except init() and cleanup(), which surround every test
// and every data row, and edits_data(), which feeds edits(). Each row thus gets a new form, while
// the clipboard carries over between rows.
class TestSpinEdit : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Form> form_;

private slots:
    void init()
    {
        form_ = std::make_unique<Form>();
        // A widget has the focus only while its window is active, so this wait must come before
        // setFocus().
        QVERIFY(QTest::qWaitForWindowActive(&form_->window));
        // This reason leaves the text unselected. Focus by Tab would select it all in a line edit,
        // and the first typed character would then replace the "1".
        form_->box->setFocus(Qt::OtherFocusReason);
        QVERIFY(form_->box->hasFocus());
    }
    void cleanup() { form_.reset(); }

    // Text and value are separate columns because they may differ: text that does not read as an
    // int stays as it is while Value() gives the minimum, 1. Value() is not held to the bounds
    // either, so "1000" reads as 1000.
    void edits_data()
    {
        // Taken from the default locale so that the rows hold on a machine with any separator.
        const QString point = QLocale().decimalPoint();
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("changes");

        QTest::newRow("digit typed") << "1" << QStringList{"type:2"} << "12" << 12 << 1;
        // OnChange follows the text, not the number: "5" becomes "05", the value stays 5, and one
        // change is counted.
        QTest::newRow("leading zero keeps the value")
            << "5" << QStringList{"key:Home", "type:0"} << "05" << 5 << 1;
        QTest::newRow("letters and blanks dropped") << "1" << QStringList{"type:a", "type:Z", "type: ", "type:_"}
                                                    << "1" << 1 << 0;
        QTest::newRow("Enter dropped") << "1" << QStringList{"key:Return", "key:Enter"} << "1" << 1 << 0;
        // The lone "-" is the first change and reads as 1; "-5" is the second.
        QTest::newRow("minus typed") << "" << QStringList{"type:-", "type:5"} << "-5" << -5 << 2;
        QTest::newRow("lone plus reads as the minimum") << "" << QStringList{"type:+"} << "+" << 1 << 1;
        QTest::newRow("above the bounds while typing") << "1" << QStringList{"type:000"} << "1000" << 1000 << 3;
        QTest::newRow("decimal separator typed") << "1" << QStringList{"type:" + point} << "1" + point << 1 << 1;
        QTest::newRow("backspace") << "12" << QStringList{"key:Backspace"} << "1" << 1 << 1;
        QTest::newRow("emptied") << "12" << QStringList{"key:Backspace", "key:Backspace"} << "" << 1 << 2;
        QTest::newRow("select all, then type") << "12" << QStringList{"ctrl:A", "type:7"} << "7" << 7 << 1;
        // "12" becomes "123" and then "12" again, and the undo counts as a change like the typing
        // did.
        QTest::newRow("undo") << "12" << QStringList{"type:3", "ctrl:Z"} << "12" << 12 << 2;

        QTest::newRow("Up") << "1" << QStringList{"key:Up"} << "2" << 2 << 1;
        QTest::newRow("Down") << "5" << QStringList{"key:Down"} << "4" << 4 << 1;
        QTest::newRow("Up held, the keyboard repeating")
            << "1" << QStringList{"key:Up", "repeat:Up", "repeat:Up"} << "4" << 4 << 3;
        QTest::newRow("Up at the top") << "300" << QStringList{"key:Up"} << "300" << 300 << 0;
        QTest::newRow("Down at the bottom") << "1" << QStringList{"key:Down"} << "1" << 1 << 0;
        QTest::newRow("Up from above the bounds") << "1000" << QStringList{"key:Up"} << "300" << 300 << 1;
        // The step is taken first and the result is then held to the bounds: 1000 - 1 = 999 gives
        // 300. The other order would give 299.
        QTest::newRow("Down from above the bounds") << "1000" << QStringList{"key:Down"} << "300" << 300 << 1;
        QTest::newRow("Down from zero") << "0" << QStringList{"key:Down"} << "1" << 1 << 1;
        // Empty text counts as the minimum, so the step goes from 1 to 2.
        QTest::newRow("Up from empty") << "" << QStringList{"key:Up"} << "2" << 2 << 1;
        QTest::newRow("Up from no number") << "1" + point << QStringList{"key:Up"} << "2" << 2 << 1;
        QTest::newRow("up button") << "5" << QStringList{"click:Up"} << "6" << 6 << 1;
        QTest::newRow("down button") << "5" << QStringList{"click:Down"} << "4" << 4 << 1;
        QTest::newRow("up button at the top") << "300" << QStringList{"click:Up"} << "300" << 300 << 0;

        QTest::newRow("leave above the bounds") << "1000" << QStringList{"leave"} << "300" << 300 << 1;
        QTest::newRow("leave at zero") << "0" << QStringList{"leave"} << "1" << 1 << 1;
        QTest::newRow("leave negative") << "-20" << QStringList{"leave"} << "1" << 1 << 1;
        QTest::newRow("leave inside") << "150" << QStringList{"leave"} << "150" << 150 << 0;
        // Leaving rewrites only a number outside the bounds. 7 is inside, so the text keeps its
        // zeros and nothing fires.
        QTest::newRow("leave with leading zeros") << "007" << QStringList{"leave"} << "007" << 7 << 0;
        QTest::newRow("leave empty") << "" << QStringList{"leave"} << "" << 1 << 0;
        QTest::newRow("leave with a lone sign") << "-" << QStringList{"leave"} << "-" << 1 << 0;
        // The number does not fit an int, so it is treated like text without a number and stays,
        // instead of being cut to 300.
        QTest::newRow("leave beyond 32 bits")
            << "99999999999" << QStringList{"leave"} << "99999999999" << 1 << 0;

        // Pasted text does not go through the typing filter: blanks and letters stay in the box,
        // and only the reading decides the value. Ctrl+A comes first so that the paste replaces
        // the "1" in a single change.
        QTest::newRow("paste blanks around")
            << "1" << QStringList{"clip: 42 ", "ctrl:A", "ctrl:V"} << " 42 " << 42 << 1;
        QTest::newRow("paste letters") << "1" << QStringList{"clip:abc", "ctrl:A", "ctrl:V"} << "abc" << 1 << 1;
        // Only decimal digits are read, so this gives the minimum and not 16.
        QTest::newRow("paste hexadecimal")
            << "1" << QStringList{"clip:0x10", "ctrl:A", "ctrl:V"} << "0x10" << 1 << 1;
        QTest::newRow("paste plus") << "1" << QStringList{"clip:+7", "ctrl:A", "ctrl:V"} << "+7" << 7 << 1;
        QTest::newRow("paste minus") << "1" << QStringList{"clip:-3", "ctrl:A", "ctrl:V"} << "-3" << -3 << 1;
        // The paste is the first change, and the rewrite of -3 to 1 on leaving is the second.
        QTest::newRow("paste, then leave")
            << "1" << QStringList{"clip:-3", "ctrl:A", "ctrl:V", "leave"} << "1" << 1 << 2;
        QTest::newRow("cut") << "12" << QStringList{"ctrl:A", "ctrl:X"} << "" << 1 << 1;
    }
    void edits()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, actions);
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(int, changes);
        Form& form = *form_;
        // The start is set as text because "007", "-" or an empty box cannot be given as an int.
        // This may itself fire OnChange, so the counter is reset afterwards.
        form.box->setText(start);
        form.changes = 0;
        for (const QString& action : actions)
            Run(form, action);
        QCOMPARE(form.box->text(), text);
        QCOMPARE(form.box->Value(), value);
        QCOMPARE(form.changes, changes);
    }

    // The box was built in init() under the earlier default locale, so this passes only if the
    // separator is looked up at typing time. In German the "." is dropped and the "," is kept.
    void decimalSeparatorFollowsTheLocale()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QTest::keyClicks(form_->box, ".,");
        // Restored before the comparison, because a failed QCOMPARE returns at once and would
        // leave later tests with the German locale.
        QLocale::setDefault(saved);
        QCOMPARE(form_->box->text(), QString("1,"));
    }

    void writingTheSameTextFiresNothing()
    {
        Form& form = *form_;
        // The form already shows "1", so this write leaves the text as it was.
        form.box->SetValue(1);
        QCOMPARE(form.changes, 0);
        form.box->SetValue(2);
        QCOMPARE(form.changes, 1);
        form.box->SetValue(2);
        QCOMPARE(form.changes, 1);
        QCOMPARE(form.box->text(), QString("2"));
    }

    void pressOnAnArrowMovesTheFocusIntoTheBox()
    {
        Form& form = *form_;
        form.other->setFocus(Qt::OtherFocusReason);
        QVERIFY(form.other->hasFocus());
        QTest::mousePress(form.box->UpButton(), Qt::LeftButton);
        QVERIFY(form.box->hasFocus());
        // The press alone moves the focus; the step comes with the release.
        QCOMPARE(form.box->text(), QString("1"));
        QTest::mouseRelease(form.box->UpButton(), Qt::LeftButton);
        QCOMPARE(form.box->text(), QString("2"));
        QVERIFY(form.box->hasFocus());
        // If an arrow could take the focus, using it would make the box lose the focus, which
        // rewrites text outside the bounds.
        QCOMPARE(form.box->UpButton()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(form.box->DownButton()->focusPolicy(), Qt::NoFocus);
    }

    void releaseAwayFromTheArrowDoesNotStep()
    {
        Form& form = *form_;
        QAbstractButton* up = form.box->UpButton();
        QTest::mousePress(up, Qt::LeftButton);
        // The position is relative to the button, so this point lies beyond its lower right
        // corner, where a release is no click.
        QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(up->width() + 20, up->height() + 20));
        QCOMPARE(form.box->text(), QString("1"));
        QCOMPARE(form.changes, 0);
    }

    void heldArrowRepeats()
    {
        Form& form = *form_;
        QElapsedTimer clock;
        QList<qint64> steps;
        // This replaces the counter set by Form, so form.changes stands still in this test.
        form.box->OnChange = [&] { steps << clock.elapsed(); };
        clock.start();
        QTest::mousePress(form.box->UpButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(steps.size() >= 3, 10000);
        // No events are processed between the wait and the release, so the time and the count
        // belong together.
        const qint64 held = clock.elapsed();
        const int stepsWhileHeld = steps.size();
        QTest::mouseRelease(form.box->UpButton(), Qt::LeftButton);

        // The first repeat after about 400 ms, then about every 100 ms (timers
        // may fire a little early, never much); never more than the time allows.
        QVERIFY2(steps[0] >= 370, qPrintable(QString::number(steps[0])));
        for (int i = 1; i < stepsWhileHeld; ++i)
            QVERIFY2(steps[i] - steps[i - 1] >= 90, qPrintable(QString::number(steps[i] - steps[i - 1])));
        // With held at 640 the limit is 1 + 270 / 90 = 4 steps, while exact timers would have made
        // 3, at 400, 500 and 600 ms.
        QVERIFY(stepsWhileHeld <= 1 + (held - 370) / 90);
        // The release over the button steps once more.
        QCOMPARE(steps.size(), stepsWhileHeld + 1);
        QCOMPARE(form.box->Value(), 1 + steps.size());
        const int total = steps.size();
        // Long enough for about three more repeats, so a timer still running after the release
        // would show.
        QTest::qWait(300);
        QCOMPARE(steps.size(), total);
    }

    void rewriteComesBeforeTheClickThatTookTheFocus()
    {
        Form& form = *form_;
        form.box->setText("1000");
        QString textAtClick;
        QObject::connect(form.button, &QPushButton::clicked, [&] { textAtClick = form.box->text(); });
        // The press takes the focus and so triggers the rewrite; clicked is emitted only on the
        // release, when its handler already finds "300".
        QTest::mousePress(form.button, Qt::LeftButton);
        QCOMPARE(form.box->text(), QString("300"));
        QTest::mouseRelease(form.button, Qt::LeftButton);
        QCOMPARE(textAtClick, QString("300"));
    }

    void anotherWindowTakingTheFocusKeepsTheText()
    {
        Form& form = *form_;
        form.box->setText("0");
        form.changes = 0;
        QWidget dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Makes sure the focus really went away. Moving to another box in the same window would
        // have turned this "0" into "1".
        QVERIFY(!form.box->hasFocus());
        QCOMPARE(form.box->text(), QString("0"));
        QCOMPARE(form.changes, 0);
    }

    void arrowsSitInsideTheRightEdge()
    {
        TSpinEdit* box = form_->box;
        box->setFixedSize(48, 22);
        // The new size may arrive only once the layout has run, so the geometry is read after this
        // wait.
        QTRY_COMPARE(box->size(), QSize(48, 22));
        const QRect up = box->UpButton()->geometry();
        const QRect down = box->DownButton()->geometry();
        QVERIFY(box->rect().contains(up));
        QVERIFY(box->rect().contains(down));
        QVERIFY(up.bottom() < down.top());
        // QRect::right() is the last column inside, 47 for the full width of 48, so at most two
        // columns may stay free beside the arrow.
        QVERIFY(up.right() >= box->width() - 3);
        // The text margin must be at least as wide as the arrow, or the text would run beneath it.
        QVERIFY(box->textMargins().right() >= up.width());
    }
};

QTEST_MAIN(TestSpinEdit)
#include "test_spin_edit.moc"
