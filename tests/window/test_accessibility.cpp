// What a screen reader learns about the window through Qt's accessibility
// interface: each control's name, role and value, names that follow the
// slideshow button's caption and the shown picture, no tooltips anywhere, and
// error reports announced as alerts.
#include "app/error_report.h"
#include "app/main_window.h"
#include "browse/core/picture_list.h"
#include "browse/show_picture.h"
#include "platform/failures.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/controls/t_tool_bar.h"
#include "platform/controls/t_xp_button.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/modal_catcher.h"

#include <QAccessible>
#include <QtTest>
#include <memory>

namespace {

// The tests build the real main window and question its controls through the interfaces Qt offers
// to assistive tools, comparing names, roles, values and states. Most of them change the window
// through a setter, a mouse click or ShowCurrentPicture and then ask again, to see that the answer
// follows. init() also publishes the window in the global frmMain, and cleanup() takes it back
// before the window is destroyed. The picture tests work through shared globals as well,
// PictureFiles and PictureIndex, which must be set before a picture is shown.
QAccessibleInterface* interfaceOf(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

// The widget must have an interface, since the result is used unchecked. The tooltip test visits
// every child widget and so tests for null itself.
QString nameOf(QWidget* widget)
{
    return interfaceOf(widget)->text(QAccessible::Name);
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TfrmMain> window;

    // Looks a control up by its object name at any depth below the window and gives null when
    // there is none.
    QWidget* control(const QString& name) const
    {
        return window->findChild<QWidget*>(name);
    }

private slots:
    void init()
    {
        window = std::make_unique<TfrmMain>();
        // The global has to point at this test's window before it is shown, so that code reached
        // through frmMain finds the same window as the test.
        frmMain = window.get();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // Cleared before the window is deleted, so frmMain does not point to a destroyed window,
        // even between tests.
        frmMain = nullptr;
        window.reset();
    }

    // The first column is the object name used for the lookup, the second the name a user hears.
    // Label1 and SpinEdit1 share one spoken name because the label describes the box.
    void controlNameAndRole_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::newRow("open") << "ToolButton1" << "Open picture" << QAccessible::Button;
        QTest::newRow("exit") << "ToolButton5" << "Exit" << QAccessible::Button;
        QTest::newRow("previous") << "ToolButton27" << "Previous picture" << QAccessible::Button;
        QTest::newRow("next") << "ToolButton25" << "Next picture" << QAccessible::Button;
        QTest::newRow("counter") << "Edit2" << "Position" << QAccessible::EditableText;
        QTest::newRow("slideshow") << "xpButton1" << "Start Slideshow" << QAccessible::Button;
        QTest::newRow("label") << "Label1" << "Delay in seconds" << QAccessible::StaticText;
        QTest::newRow("delay") << "SpinEdit1" << "Delay in seconds" << QAccessible::EditableText;
        QTest::newRow("picture area") << "ScrollBox1" << "Picture area" << QAccessible::Pane;
        // The window is new in each row and no picture has been loaded, hence this name.
        QTest::newRow("picture") << "Image1" << "No picture" << QAccessible::Graphic;
    }

    void controlNameAndRole()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QAccessible::Role, role);
        // The fetched string hides the member function of the same name, so this-> is needed to
        // call it.
        QWidget* widget = this->control(control);
        QVERIFY(widget);
        QAccessibleInterface* iface = interfaceOf(widget);
        QVERIFY(iface && iface->isValid());
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->role(), role);
        QVERIFY(!iface->state().invisible);
        // Reachable from the window, as a screen reader walks the tree.
        QAccessibleInterface* up = iface;
        // The climb stops at the window or at null once there is no parent left. A control cut off
        // from the tree therefore fails the check below.
        while (up && up->object() != window.get())
            up = up->parent();
        QVERIFY(up);
    }

    void counterIsReadOnlyAndReadsItsText()
    {
        QAccessibleInterface* counter = interfaceOf(window->Edit2);
        QVERIFY(counter->state().readOnly);
        QCOMPARE(counter->text(QAccessible::Value), QStringLiteral("0/0"));
        // Read-only holds for the user and not for setText. The interface fetched earlier must
        // report the new text, so the value is read at each query and not stored.
        window->Edit2->setText(QStringLiteral("3 / 12"));
        QCOMPARE(counter->text(QAccessible::Value), QStringLiteral("3 / 12"));
        QCOMPARE(counter->text(QAccessible::Name), QStringLiteral("Position"));
    }

    void delayIsLabelledByItsLabel()
    {
        QAccessibleInterface* delay = interfaceOf(window->SpinEdit1);
        const auto labels = delay->relations(QAccessible::Label);
        // Checked before first() is used, since first() needs a list that is not empty. Exactly
        // one label also means the box is not described twice.
        QCOMPARE(labels.size(), 1);
        // Each entry pairs an interface with a relation, and the interface must belong to the very
        // Label1 widget. An equal name alone would not prove the link.
        QCOMPARE(labels.first().first->object(), window->Label1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Delay in seconds"));
        QCOMPARE(delay->text(QAccessible::Value), QStringLiteral("1"));
        QVERIFY(!delay->state().readOnly);
    }

    void delayArrowsAreNamedButtons()
    {
        for (QAbstractButton* arrow : {window->SpinEdit1->UpButton(), window->SpinEdit1->DownButton()}) {
            QAccessibleInterface* iface = interfaceOf(arrow);
            QCOMPARE(iface->role(), QAccessible::Button);
            QVERIFY(!iface->text(QAccessible::Name).isEmpty());
        }
        // The wording of the two names is left open, but a listener must be able to tell the
        // arrows apart.
        QVERIFY(nameOf(window->SpinEdit1->UpButton()) != nameOf(window->SpinEdit1->DownButton()));
    }

    void slideshowButtonNameFollowsItsCaption()
    {
        // Any counter text but "0/0" lets the show start.
        window->Edit2->setText(QStringLiteral("1 / 1"));
        // The first click starts the show and the second stops it, so the name is checked in both
        // directions and the show is not left running for cleanup().
        QTest::mouseClick(window->xpButton1, Qt::LeftButton);
        QCOMPARE(window->xpButton1->Caption(), QStringLiteral("Stop Slideshow"));
        QCOMPARE(nameOf(window->xpButton1), QStringLiteral("Stop Slideshow"));
        QTest::mouseClick(window->xpButton1, Qt::LeftButton);
        QCOMPARE(nameOf(window->xpButton1), QStringLiteral("Start Slideshow"));
    }

    void pictureNameFollowsTheShownFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "a.jpg" << "Picture: a.jpg";
        QTest::newRow("blanks and colon") << "12:30 at the lake.jpg" << "Picture: 12:30 at the lake.jpg";
        // Qt treats [*] in a window title as the place of the modified mark and does not show it
        // literally. The picture's name must keep it, so it cannot simply be copied from the
        // displayed title.
        QTest::newRow("placeholder shown as is") << "x[*].jpg" << "Picture: x[*].jpg";
        QTest::newRow("non-ASCII") << "café.jpg" << "Picture: café.jpg";
    }

    void pictureNameFollowsTheShownFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        TempDir folder;
        // ShowCurrentPicture receives only the window, so the list entry and the index must be in
        // place before the call. The temporary folder has to outlive it, as the file is read from
        // there.
        PictureFiles->Add(folder.Write(fileName.toStdString(), MakeJpeg({})));
        PictureIndex = 1;
        ShowCurrentPicture(*window);
        QCOMPARE(nameOf(window->Image1), name);
        // The surrounding area keeps its fixed name, and only the picture inside it is renamed.
        QCOMPARE(nameOf(window->ScrollBox1), QStringLiteral("Picture area"));
    }

    void pictureNameKeptWhenTheShowFails()
    {
        TempDir folder;
        // Setting the caption is enough to name the picture, which gives the test a known name
        // without loading a file.
        window->SetCaption("a.jpg");
        QCOMPARE(nameOf(window->Image1), QStringLiteral("Picture: a.jpg"));
        PictureFiles->Add(folder.Write("broken.jpg", BytesOf("not a picture")));
        PictureIndex = 1;
        QVERIFY_THROWS_EXCEPTION(Exception, ShowCurrentPicture(*window));
        // The failed file must not leave its own name behind: a listener would hear broken.jpg
        // although it was never shown.
        QCOMPARE(nameOf(window->Image1), QStringLiteral("Picture: a.jpg"));
    }

    void noControlHasATooltip()
    {
        const QList<QWidget*> widgets = window->findChildren<QWidget*>();
        // Guards against a loop over few or no widgets, which would pass without checking
        // anything.
        QVERIFY(widgets.size() > 15);
        for (QWidget* widget : widgets) {
            QVERIFY2(widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
            QAccessibleInterface* iface = interfaceOf(widget);
            // Not every widget has to offer an interface, so null is skipped here and not counted
            // as a failure.
            if (iface)
                QVERIFY2(iface->text(QAccessible::Help).isEmpty(), qPrintable(widget->objectName()));
        }
    }

    void errorReportIsAnnouncedAsAnAlert()
    {
        // QMessageBox announces itself as an alert when shown. Qt hands that event
        // to listeners only while a screen reader is attached, which the offscreen
        // platform never has, so the check is that the report is such a box.
        ModalCatcher catcher;
        // The catcher is created first so that it is in place when the modal box opens. Otherwise
        // the call would wait for someone to close the box.
        ShowErrorReport("JPEG error #53");
        QCOMPARE(catcher.count(), 1);
        QCOMPARE(catcher.at(0).className, QStringLiteral("QMessageBox"));
        QCOMPARE(catcher.at(0).icon, QMessageBox::Critical);
        // The message was passed without a full stop and is shown with one.
        QCOMPARE(catcher.at(0).text, QStringLiteral("JPEG error #53."));
    }
};

// These tests need real widgets and an event loop, so this main creates a full QApplication before
// running them.
QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
