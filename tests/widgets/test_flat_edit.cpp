// The counter box: read-only but selectable, on the face colour, and in the flat
// look a frame that lights up while the mouse is over the box or it has the focus.
#include "platform/controls/t_edit.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QTest>

#include <memory>

namespace {

// The window under test, and at the same time the event filter that counts the paint events on
// their way to the box.
struct Form : QObject {
    Form()
    {
        // Adding the widgets to the window's layout makes the window their parent, so it deletes
        // both although they are held as bare pointers.
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(box);
        box->setFixedSize(47, 22);
        box->setText("0/0");
        box->SetFlatLook(true);
        box->installEventFilter(this);
        window.show();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Nothing is held back: the box still gets every event that is counted here.
        return false;
    }

    // The colour of the inner frame half-way down its left side, as "#rrggbb".
    QString FramePixel() const { return box->grab().toImage().pixelColor(1, box->height() / 2).name(); }
    QString Plain() const { return box->PlainFrameColor().name(); }
    QString Hot() const { return box->HotFrameColor().name(); }

    QWidget window;
    QLineEdit* other = new QLineEdit;
    TEdit* box = new TEdit;
    int paints = 0;
};

}  // namespace

class TestFlatEdit : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Form> form_;

private slots:
    // Focus and mouse are both parked on the other edit, so each test begins with a box that is
    // neither focused nor hovered. The window has to be active first, or the focus would not take
    // effect.
    void init()
    {
        form_ = std::make_unique<Form>();
        QVERIFY(QTest::qWaitForWindowActive(&form_->window));
        form_->other->setFocus(Qt::OtherFocusReason);
        QTest::mouseMove(form_->other);
    }
    // Destroys the window after each test, so no hover or focus state carries over into the next
    // one.
    void cleanup() { form_.reset(); }

    void typingChangesNothingButTextCanBeSelected()
    {
        TEdit* box = form_->box;
        box->setFocus(Qt::TabFocusReason);
        QVERIFY(box->hasFocus());
        QTest::keyClicks(box, "12");
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(box->text(), QString("0/0"));
        // Selecting all must still work, so the box cannot simply be disabled.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(box->selectedText(), QString("0/0"));
    }

    void flatFrameIsPlainUntilHot()
    {
        Form& form = *form_;
        QVERIFY(!form.box->hasFrame());
        QCOMPARE(form.FramePixel(), form.Plain());
        QVERIFY(form.Plain() != form.Hot());
    }

    void frameLightsUpUnderTheMouse()
    {
        Form& form = *form_;
        // Cleared before the mouse moves, because grab() in FramePixel() paints the box too and
        // would count. Waiting for a new paint shows that the box repainted by itself; grabbing
        // alone would draw the current state and hide a missing repaint.
        form.paints = 0;
        QTest::mouseMove(form.box);
        QTRY_VERIFY(form.box->underMouse());
        QTRY_VERIFY(form.paints > 0);
        QCOMPARE(form.FramePixel(), form.Hot());

        form.paints = 0;
        QTest::mouseMove(form.other);
        QTRY_VERIFY(!form.box->underMouse());
        // The wait comes before FramePixel(), whose own painting would otherwise satisfy it.
        QTRY_VERIFY(form.paints > 0);
        QCOMPARE(form.FramePixel(), form.Plain());
    }

    void frameLightsUpWithTheFocus()
    {
        Form& form = *form_;
        form.paints = 0;
        form.box->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form.paints > 0);
        QCOMPARE(form.FramePixel(), form.Hot());

        // The mouse passing over and away leaves it hot while it has the focus.
        QTest::mouseMove(form.box);
        QTRY_VERIFY(form.box->underMouse());
        QTest::mouseMove(form.other);
        QTRY_VERIFY(!form.box->underMouse());
        QCOMPARE(form.FramePixel(), form.Hot());

        // Only now, with the mouse already gone, does losing the focus turn the frame plain again.
        form.paints = 0;
        form.other->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form.paints > 0);
        QCOMPARE(form.FramePixel(), form.Plain());
    }

    void backgroundIsTheFaceColour()
    {
        TEdit* box = form_->box;
        const QImage pixels = box->grab().toImage();
        // Four pixels in from the right edge, at x = 43 of the fixed width of 47, half-way down.
        QCOMPARE(pixels.pixelColor(box->width() - 4, box->height() / 2).name(),
            box->palette().color(QPalette::Button).name());
    }

    // The same pixel that carries the plain frame colour in the flat look must differ once the
    // ordinary frame is back.
    void sunkenLookComesBackWhenFlatIsOff()
    {
        TEdit* box = form_->box;
        box->SetFlatLook(false);
        QVERIFY(box->hasFrame());
        QVERIFY(form_->FramePixel() != form_->Plain());
    }
};

QTEST_MAIN(TestFlatEdit)
#include "test_flat_edit.moc"
