// The window's keys, pressed where the user has the focus: at start the delay
// box, then the counter box and the slideshow button. The keys step, open, run
// the slideshow and exit wherever the focus is; only the focused slideshow
// button keeps Space and Return, and a box the user is editing keeps its
// editing keys until Return, Escape or the focus leaves it.
#include "app/main_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/picture_list.h"
#include "browse/open_picture_file.h"
#include "browse/show_picture.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/controls/t_timer.h"
#include "platform/controls/t_xp_button.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/key_press.h"
#include "tests/support/open_dialog_driver.h"

#include <QtTest>
#include <memory>

// Presses keys in a real, shown window and checks what each one did to the picture position, the
// boxes and the slideshow timer. init() gives every test and data row a new active window with no
// picture and the focus in the delay box. A browsing test then calls openFolderAt(), moves the
// focus if it has to, sends keys through press() and compares shown() with shownAt(). The position
// lives in the global PictureIndex, which counts from 1 and is 0 without a picture, while the
// global list PictureFiles is indexed from 0.
class KeysTest : public QObject {
    Q_OBJECT

private:
    // Declared before the window, so that even without cleanup() the window is destroyed first and
    // the folder with its pictures outlives it.
    std::unique_ptr<TempDir> folder;
    std::unique_ptr<TfrmMain> window;

    // Opens a folder of four pictures and moves to position `at`.
    void openFolderAt(int at)
    {
        // The four pictures are 10, 20, 30 and 40 wide, so no two are alike.
        for (int i = 1; i <= 4; ++i)
            folder->Write(QString("k%1.jpg").arg(i).toStdString(), MakeJpeg({.width = 10 * i, .height = 8}));
        OpenPictureFile(*window, folder->FilePath("k1.jpg"));
        // Opening has to come first, because it fills the list. The position is then set directly,
        // so a test of one key does not depend on another key working, and ShowCurrentPicture()
        // brings the counter and the caption in line with it. `at` must be 1 to 4.
        PictureIndex = at;
        ShowCurrentPicture(*window);
    }

    void focus(QWidget* control)
    {
        // The focus arrives as if by Tab, which leaves a box in its stepping state; a mouse click
        // would start the editing. A failed comparison here returns from this helper only, and the
        // calling test runs on.
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), control);
    }

    // Returns the texts of the reports that came up during the key press. An empty list means the
    // key was handled without a report.
    QStringList press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return PressCatchingReports(*window, key, modifiers);
    }

    // The position with the counter and caption the window shows for it.
    QString shown() const
    {
        // The last two texts go in with one arg() call, so a percent sign in the counter or the
        // caption is not taken for another placeholder.
        return QString("%1 | %2 | %3").arg(PictureIndex).arg(window->Edit2->text(), window->windowTitle());
    }

    QString shownAt(int position) const
    {
        // Positions count from 1 and the list from 0, hence the minus one. Position 2 reads the
        // list's entry 1 and gives "2 | 2 / 4 | k2.jpg", as the first arg() fills both places
        // marked %1.
        const std::string name = SplitPath(PictureFiles->Strings(position - 1)).fileName;
        return QString("%1 | %1 / 4 | %2").arg(position).arg(QString::fromStdString(name));
    }

private slots:
    void init()
    {
        // The position is a global and outlives the window of the test before, so it is set back
        // by hand.
        PictureIndex = 0;
        folder = std::make_unique<TempDir>();
        window = std::make_unique<TfrmMain>();
        frmMain = window.get();
        window->show();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // window is activated and waited for before the focus is looked at.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(QApplication::focusWidget(), window->SpinEdit1);
    }

    void cleanup()
    {
        // The global pointer is cleared before the window goes, so it does not point at a
        // destroyed window.
        frmMain = nullptr;
        window.reset();
        folder.reset();
    }

    void stepKeysFromTheSpinBox_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // The casts give each value the exact type of its column, which Qt Test asks for: a bare
        // Qt::Key is not an int, and Qt::AltModifier alone is not a Qt::KeyboardModifiers.
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << Qt::KeyboardModifiers() << 2 << 3;
        // Stepping stops at the ends and does not wrap round: from 4 of 4 the next picture is
        // still 4, and from 1 the previous is still 1.
        QTest::newRow("Page Down at the last") << int(Qt::Key_PageDown) << Qt::KeyboardModifiers() << 4 << 4;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << Qt::KeyboardModifiers() << 2 << 1;
        QTest::newRow("Page Up at the first") << int(Qt::Key_PageUp) << Qt::KeyboardModifiers() << 1 << 1;
        QTest::newRow("Alt+Right") << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::AltModifier) << 2 << 3;
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier) << 2 << 1;
        QTest::newRow("Alt+Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::AltModifier) << 3 << 1;
        QTest::newRow("Alt+End") << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::AltModifier) << 2 << 4;
    }

    void stepKeysFromTheSpinBox()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, from);
        QFETCH(int, to);
        openFolderAt(from);
        // The keys go to a box that holds a number, so its text is kept to prove that the window
        // took the key and the delay did not change with the picture.
        const QString delay = window->SpinEdit1->text();
        QCOMPARE(press(key, modifiers), QStringList());
        QCOMPARE(shown(), shownAt(to));
        QCOMPARE(window->SpinEdit1->text(), delay);
    }

    void plainKeysStepFromTheSlideshowButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Space and Return are left out, since on this button they press it;
        // theSlideshowButtonKeepsSpaceAndEnter() covers them.
        QTest::newRow("Right") << int(Qt::Key_Right) << 2 << 3;
        QTest::newRow("Left") << int(Qt::Key_Left) << 2 << 1;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 3 << 2;
        QTest::newRow("Home") << int(Qt::Key_Home) << 3 << 1;
        QTest::newRow("End") << int(Qt::Key_End) << 2 << 4;
        QTest::newRow("End at the last") << int(Qt::Key_End) << 4 << 4;
    }

    void plainKeysStepFromTheSlideshowButton()
    {
        QFETCH(int, key);
        QFETCH(int, from);
        QFETCH(int, to);
        openFolderAt(from);
        focus(window->xpButton1);
        QCOMPARE(press(key), QStringList());
        QCOMPARE(shown(), shownAt(to));
        // A running timer would mean that the key had also pressed the button.
        QVERIFY(!window->Timer1->Enabled());
    }

    // Neither box is being edited until the user clicks into it or types: every
    // browsing key steps from it, the delay box's keys at start included.
    void plainKeysStepFromTheBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        struct Step {
            const char* name;
            Qt::Key key;
            int from, to;
        };
        const Step steps[] = {
            {"Right", Qt::Key_Right, 2, 3},     {"Space", Qt::Key_Space, 2, 3},
            {"Page Down", Qt::Key_PageDown, 2, 3}, {"Left", Qt::Key_Left, 2, 1},
            {"Backspace", Qt::Key_Backspace, 3, 2}, {"Page Up", Qt::Key_PageUp, 3, 2},
            {"Home", Qt::Key_Home, 3, 1},       {"End", Qt::Key_End, 2, 4},
        };
        // Both boxes get the same eight steps, which makes sixteen rows with tags such as "Edit2:
        // Home".
        for (const char* box : {"SpinEdit1", "Edit2"})
            for (const Step& step : steps)
                QTest::addRow("%s: %s", box, step.name) << QString(box) << int(step.key) << step.from << step.to;
    }

    void plainKeysStepFromTheBoxes()
    {
        QFETCH(QString, box);
        QFETCH(int, key);
        QFETCH(int, from);
        QFETCH(int, to);
        openFolderAt(from);
        auto* control = window->findChild<QLineEdit*>(box);
        // The delay box has the focus from init() and is left untouched, so its rows test the
        // state the user meets at start.
        if (control != window->SpinEdit1)
            focus(control);
        const QString delay = window->SpinEdit1->text();
        QCOMPARE(press(key), QStringList());
        QCOMPARE(shown(), shownAt(to));
        QCOMPARE(window->SpinEdit1->text(), delay);
        QCOMPARE(QApplication::focusWidget(), control);
    }

    // Clicked into, or typed into, the delay box keeps its editing keys until
    // Return, Escape or the focus leaves it. Up and Down always step the delay.
    void theDelayBoxKeepsItsKeysWhileEdited_data()
    {
        QTest::addColumn<QString>("startEditing");
        QTest::addColumn<QString>("endEditing");
        for (const char* start : {"click", "type"})
            for (const char* end : {"Return", "Escape", "focus leaves"})
                QTest::addRow("%s, then %s", start, end) << QString(start) << QString(end);
    }

    void theDelayBoxKeepsItsKeysWhileEdited()
    {
        QFETCH(QString, startEditing);
        QFETCH(QString, endEditing);
        openFolderAt(2);
        TSpinEdit* spin = window->SpinEdit1;
        // Up raises the starting delay of 1 to 2 and does not count as editing: in the typed case
        // below, End still steps to picture 4.
        press(Qt::Key_Up);
        QCOMPARE(spin->text(), QStringLiteral("2"));
        QCOMPARE(shown(), shownAt(2));

        if (startEditing == "click") {
            QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(3, spin->height() / 2));
            spin->setText(QStringLiteral("25"));
        } else {
            press(Qt::Key_End);  // not yet edited: a step
            QCOMPARE(shown(), shownAt(4));
            // With the old "2" selected, the first digit replaces it and the result is "25"
            // instead of a longer number.
            spin->selectAll();
            press(Qt::Key_2);
            press(Qt::Key_5);
        }
        QCOMPARE(spin->text(), QStringLiteral("25"));
        // The position differs by branch, 2 after the click and 4 after the typing, so it is noted
        // here instead of written out.
        const QString before = shown();
        // From behind "25" the cursor goes 2, 1, 0, 1, 2, and Backspace then removes the 5. Each
        // key has a visible effect in the box, so one that stepped the picture instead would be
        // noticed at once.
        spin->setCursorPosition(2);
        press(Qt::Key_Left);
        QCOMPARE(spin->cursorPosition(), 1);
        press(Qt::Key_Home);
        QCOMPARE(spin->cursorPosition(), 0);
        press(Qt::Key_Right);
        QCOMPARE(spin->cursorPosition(), 1);
        press(Qt::Key_End);
        QCOMPARE(spin->cursorPosition(), 2);
        press(Qt::Key_Backspace);
        QCOMPARE(spin->text(), QStringLiteral("2"));
        press(Qt::Key_Space);  // no digit: dropped by the box, not a step
        QCOMPARE(spin->text(), QStringLiteral("2"));
        press(Qt::Key_Up);
        QCOMPARE(spin->text(), QStringLiteral("3"));
        QCOMPARE(shown(), before);

        if (endEditing == "Return") {
            press(Qt::Key_Return);
        } else if (endEditing == "Escape") {
            press(Qt::Key_Escape);
        } else {
            // Tab leaves the box and Backtab returns to it. Coming back by keyboard does not
            // resume the editing, so the keys below step again.
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), window->Edit2);
            press(Qt::Key_Backtab);
        }
        QCOMPARE(QApplication::focusWidget(), spin);
        // Home is tried first because it leads to picture 1 from either branch's position.
        press(Qt::Key_Home);
        QCOMPARE(shown(), shownAt(1));
        press(Qt::Key_Right);
        QCOMPARE(shown(), shownAt(2));
        press(Qt::Key_Down);
        QCOMPARE(spin->text(), QStringLiteral("2"));
    }

    // The counter box, clicked into, keeps its cursor keys; Space and Backspace,
    // which change no read-only text, step all the same.
    void theCounterBoxKeepsItsCursorKeysWhileEdited()
    {
        openFolderAt(2);
        QTest::mouseClick(window->Edit2, Qt::LeftButton, {}, QPoint(3, window->Edit2->height() / 2));
        QCOMPARE(QApplication::focusWidget(), window->Edit2);
        press(Qt::Key_Home);
        QCOMPARE(window->Edit2->cursorPosition(), 0);
        press(Qt::Key_Right);
        QCOMPARE(window->Edit2->cursorPosition(), 1);
        press(Qt::Key_End);
        // The text is "2 / 4", five characters long, so End puts the cursor at 5 and Left at 4.
        QCOMPARE(window->Edit2->cursorPosition(), 5);
        press(Qt::Key_Left);
        QCOMPARE(window->Edit2->cursorPosition(), 4);
        QCOMPARE(shown(), shownAt(2));
        press(Qt::Key_Space);
        QCOMPARE(shown(), shownAt(3));
        press(Qt::Key_Backspace);
        QCOMPARE(shown(), shownAt(2));
        // Return ends the editing, and the same Right that moved the cursor before now steps to
        // picture 3.
        press(Qt::Key_Return);
        press(Qt::Key_Right);
        QCOMPARE(shown(), shownAt(3));
    }

    // A click on the picture ends the editing and leaves the focus in the box.
    void aClickOnThePictureEndsTheEditing_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("delay box") << "SpinEdit1";
        QTest::newRow("counter box") << "Edit2";
    }

    void aClickOnThePictureEndsTheEditing()
    {
        QFETCH(QString, box);
        openFolderAt(2);
        auto* control = window->findChild<QLineEdit*>(box);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(3, control->height() / 2));
        // The cursor moving from 0 to 1 proves that the box is being edited; without that the last
        // check would pass even if the click on the picture did nothing.
        control->setCursorPosition(0);
        press(Qt::Key_Right);
        QCOMPARE(control->cursorPosition(), 1);
        QCOMPARE(shown(), shownAt(2));

        QTest::mouseClick(window->Image1, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(QApplication::focusWidget(), control);
        press(Qt::Key_Right);
        QCOMPARE(shown(), shownAt(3));
    }

    void theSlideshowButtonKeepsSpaceAndEnter()
    {
        openFolderAt(2);
        focus(window->xpButton1);
        press(Qt::Key_Space);
        QVERIFY(window->Timer1->Enabled());
        QCOMPARE(window->xpButton1->Caption(), QStringLiteral("Stop Slideshow"));
        press(Qt::Key_Return);
        QVERIFY(!window->Timer1->Enabled());
        QCOMPARE(window->xpButton1->Caption(), QStringLiteral("Start Slideshow"));
        // Neither key also stepped: Space would have led to picture 3.
        QCOMPARE(shown(), shownAt(2));
        // Tab still moves on, back to the spin box.
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window->SpinEdit1);
    }

    void slideshowKeys()
    {
        // Without a picture F5 gives one report and leaves the timer off, while Escape, with
        // nothing to stop, stays silent.
        QCOMPARE(press(Qt::Key_F5), QStringList{"You must load an image first"});
        QVERIFY(!window->Timer1->Enabled());
        QCOMPARE(press(Qt::Key_Escape), QStringList());

        openFolderAt(2);
        press(Qt::Key_F5);
        QVERIFY(window->Timer1->Enabled());
        QCOMPARE(window->xpButton1->Caption(), QStringLiteral("Stop Slideshow"));
        press(Qt::Key_F5);
        QVERIFY(!window->Timer1->Enabled());
        // Started once more, so that Escape has a running slideshow to stop.
        press(Qt::Key_F5);
        press(Qt::Key_Escape);
        QVERIFY(!window->Timer1->Enabled());
        QCOMPARE(window->xpButton1->Caption(), QStringLiteral("Start Slideshow"));
        // Escape never starts it.
        QCOMPARE(press(Qt::Key_Escape), QStringList());
        QVERIFY(!window->Timer1->Enabled());
    }

    void firstAndLastDoNothingOnAnEmptyList()
    {
        focus(window->xpButton1);
        QCOMPARE(press(Qt::Key_Home), QStringList());
        QCOMPARE(press(Qt::Key_End), QStringList());
        QCOMPARE(PictureIndex, 0);
        // The empty list reads "0/0" without spaces, unlike "1 / 1" once a picture is open.
        QCOMPARE(window->Edit2->text(), QStringLiteral("0/0"));
    }

    void openAndExitKeys()
    {
        folder->Write("k1.jpg", MakeJpeg({}));
        {
            // The driver has to exist before the key is pressed, because keyClick() returns only
            // when the dialog has closed. The block ends its life before the window is used again.
            OpenDialogDriver driver(folder->FilePath("k1.jpg"));
            QTest::keyClick(window->SpinEdit1, Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(driver.count(), 1);
        }
        QCOMPARE(window->windowTitle(), QStringLiteral("k1.jpg"));
        QCOMPARE(window->Edit2->text(), QStringLiteral("1 / 1"));

        // The dialog took the activation with it. Until the window is active again focusWidget()
        // may be null, and the next key would have no target.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        // Closing must only hide the window: it is still asked here, and cleanup() destroys it.
        QVERIFY(!window->isVisible());
    }
};

QTEST_MAIN(KeysTest)
#include "test_keys.moc"
