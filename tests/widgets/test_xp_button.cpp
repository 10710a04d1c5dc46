// The self-drawn slideshow button: when it clicks, where the focus goes, and
// that its caption is drawn at once and makes no shortcut.
#include "platform/controls/t_xp_button.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Mouse and key events are sent to a real button in a shown window, and the tests check its signal
// count, focus, pressed state and drawn pixels. Every test gets a fresh Form with a line edit
// beside the button, so that the focus has somewhere else to be. init() waits for the window to
// become active, gives the line edit the focus and only then starts counting clicks. Looks are
// compared as images grabbed before and after a change.
struct Form {
    // Adding the two widgets to the layout makes them children of window, which then deletes them.
    // The fixed size keeps positions and grabbed images comparable within a test.
    Form()
    {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(button);
        button->setFixedSize(88, 22);
        button->SetCaption("Start Slideshow");
        window.show();
    }

    // A direct member, so destroying the Form destroys the window and with it both child widgets.
    // The raw pointers below need no delete.
    QWidget window;
    QLineEdit* other = new QLineEdit;
    TxpButton* button = new TxpButton;
};

}  // namespace

class TestXpButton : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Form> form_;
    // Counts the clicked signals of the current form's button, starting at zero for each test.
    std::unique_ptr<QSignalSpy> clicks_;

private slots:
    void init()
    {
        form_ = std::make_unique<Form>();
        // A widget gets the keyboard focus only in an active window, so the focus checks would
        // fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&form_->window));
        form_->other->setFocus(Qt::OtherFocusReason);
        clicks_ = std::make_unique<QSignalSpy>(form_->button, &TxpButton::clicked);
    }
    void cleanup()
    {
        // The spy goes first because it is connected to a button that the form owns.
        clicks_.reset();
        form_.reset();
    }

    void clicksOnReleaseOverIt()
    {
        TxpButton* button = form_->button;
        QTest::mousePress(button, Qt::LeftButton);
        // The press alone moves the focus from the line edit to the button, while the click waits
        // for the release.
        QVERIFY(button->hasFocus());
        QCOMPARE(clicks_->count(), 0);
        QTest::mouseRelease(button, Qt::LeftButton);
        QCOMPARE(clicks_->count(), 1);
    }

    void noClickOnReleaseElsewhere()
    {
        TxpButton* button = form_->button;
        QTest::mousePress(button, Qt::LeftButton);
        // The button is 88 wide, so x is 98, ten past its right edge. The release still goes to
        // the button, as with a real mouse grab.
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(button->width() + 10, 5));
        QCOMPARE(clicks_->count(), 0);
    }

    void otherMouseButtonsNeitherClickNorTakeTheFocus()
    {
        for (Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton}) {
            QTest::mouseClick(form_->button, other);
            QCOMPARE(clicks_->count(), 0);
            QVERIFY(form_->other->hasFocus());
        }
    }

    void doubleClickIsTwoClicks()
    {
        // Through the window, so Qt makes press, release, press, double click
        // and release of it as it does for a real mouse.
        TxpButton* button = form_->button;
        // The window handle expects window coordinates, so the button's centre is mapped from its
        // own.
        QTest::mouseDClick(form_->window.windowHandle(), Qt::LeftButton, {},
            button->mapTo(&form_->window, button->rect().center()));
        QCOMPARE(clicks_->count(), 2);
    }

    void keyClicksOnRelease_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void keyClicksOnRelease()
    {
        QFETCH(int, key);
        TxpButton* button = form_->button;
        button->setFocus(Qt::TabFocusReason);
        QTest::keyPress(button, Qt::Key(key));
        // Between press and release the button has to look held down without having clicked yet.
        QVERIFY(button->isDown());
        QCOMPARE(clicks_->count(), 0);
        QTest::keyRelease(button, Qt::Key(key));
        QCOMPARE(clicks_->count(), 1);
        QVERIFY(!button->isDown());
    }

    void keysAreIgnoredWithoutTheFocus()
    {
        // The line edit has the focus and the keys go to the window, so a click here would mean
        // the button reacts to keys meant for others.
        QTest::keyClick(&form_->window, Qt::Key_Space);
        QTest::keyClick(&form_->window, Qt::Key_Return);
        QCOMPARE(clicks_->count(), 0);
    }

    void captionIsRedrawnAtOnce()
    {
        TxpButton* button = form_->button;
        const QImage before = button->grab().toImage();
        button->SetCaption("Stop Slideshow");
        QCOMPARE(button->Caption(), QString("Stop Slideshow"));
        // No event loop runs between the two grabs, so the new caption must already be in effect
        // when SetCaption returns.
        QVERIFY(button->grab().toImage() != before);
    }

    void ampersandMakesNoShortcut()
    {
        TxpButton* button = form_->button;
        // In an ordinary Qt button this text would make Alt+G a shortcut. The key is sent to both
        // the window and the focused line edit, and neither may click.
        button->SetCaption("&Go");
        QCOMPARE(button->Caption(), QString("&Go"));
        QTest::keyClick(&form_->window, Qt::Key_G, Qt::AltModifier);
        QTest::keyClick(form_->other, Qt::Key_G, Qt::AltModifier);
        QCOMPARE(clicks_->count(), 0);
        QVERIFY(button->toolTip().isEmpty());
    }

    void looksChangeWhileHoveredDownAndFocused()
    {
        TxpButton* button = form_->button;
        const QImage plain = button->grab().toImage();
        QTest::mouseMove(button);
        // The hover state changes through events, so the test polls for it before grabbing.
        QTRY_VERIFY(button->underMouse());
        const QImage hovered = button->grab().toImage();
        QVERIFY(hovered != plain);
        QTest::mousePress(button, Qt::LeftButton);
        const QImage down = button->grab().toImage();
        QVERIFY(down != hovered);
        QTest::mouseRelease(button, Qt::LeftButton);
        QTest::mouseMove(form_->other);
        QTRY_VERIFY(!button->underMouse());
        QVERIFY(button->hasFocus());
        // The mouse is away and the button is up again, so the focus is what remains to make this
        // image differ from the plain one.
        QVERIFY(button->grab().toImage() != plain);
    }
};

QTEST_MAIN(TestXpButton)
#include "test_xp_button.moc"
