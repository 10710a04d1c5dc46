// The picture information panel as the user meets it: Ctrl+I and the context
// menu's entry open and close it, it follows each new picture while open, says
// "No picture" without one, sits over the picture area's right edge without
// moving anything, and goes with the picture to the full screen.
#include "app/main_window.h"
#include "browse/open_picture_file.h"
#include "platform/controls/form_client.h"
#include "platform/controls/t_scroll_box.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "view/command_table.h"
#include "view/full_screen_view.h"
#include "view/information_panel.h"
#include "view/picture_context_menu.h"
#include "view/picture_information.h"
#include "view/view_modes.h"

#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

class PictureInformationTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> folder;
    std::unique_ptr<TfrmMain> window;

    InformationPanel& panel() { return *window->Information->Panel(); }
    QAction& entry() { return *window->Views->ContextMenu()->PictureInformation; }

    // Every label's text, one a line.
    QString panelText()
    {
        QStringList texts;
        for (const QLabel* label : panel().findChildren<QLabel*>())
            texts << label->text();
        return texts.join(QLatin1Char('\n'));
    }

    void pressCtrlI(QWidget* target)
    {
        QTest::keySequence(target, ShownKey(Command::Information));
        QCoreApplication::processEvents();
    }

    void writePictures()
    {
        CameraExif exif;
        exif.make = "Canon";
        exif.model = "Canon EOS R5";
        exif.iso = 800;
        JpegRecipe first;
        first.app1 = CameraExifApp1(exif).app1;
        folder->Write("a.jpg", MakeJpeg(first));
        folder->Write("b.jpg", MakeJpeg({32, 16, JpegColors::Grayscale}));
    }

private slots:
    void init()
    {
        folder = std::make_unique<TempDir>();
        window = std::make_unique<TfrmMain>();
        frmMain = window.get();
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        frmMain = nullptr;
        window.reset();
        folder.reset();
    }

    void opensFollowsAndCloses()
    {
        writePictures();
        OpenPictureFile(*window, folder->FilePath("a.jpg"));
        QVERIFY(!panel().isVisible());
        QVERIFY(!entry().isChecked());
        QCOMPARE(entry().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));

        // From the delay box, which has the focus at start.
        pressCtrlI(window->focusWidget());
        QTRY_VERIFY(panel().isVisible());
        QVERIFY(entry().isChecked());
        QVERIFY(panelText().contains(QStringLiteral("a.jpg")));
        QVERIFY(panelText().contains(QStringLiteral("64 x 48 pixels")));
        QVERIFY(panelText().contains(QStringLiteral("Canon EOS R5")));
        QVERIFY(panelText().contains(QStringLiteral("800")));

        // A step: the next picture's facts, and none of the one before.
        window->ToolButton25Click();
        QTRY_VERIFY(panelText().contains(QStringLiteral("b.jpg")));
        QVERIFY(panelText().contains(QStringLiteral("32 x 16 pixels")));
        QVERIFY(panelText().contains(QStringLiteral("grayscale")));
        QVERIFY(!panelText().contains(QStringLiteral("Canon")));
        QVERIFY(panel().isVisible());

        pressCtrlI(window->focusWidget());
        QTRY_VERIFY(!panel().isVisible());
        QVERIFY(!entry().isChecked());

        // Stepping while closed; opened by the menu, it shows the picture of now.
        window->ToolButton27Click();
        entry().trigger();
        QTRY_VERIFY(panel().isVisible());
        QVERIFY(panelText().contains(QStringLiteral("a.jpg")));
        QTest::mouseClick(panel().findChild<QToolButton*>(QStringLiteral("InformationClose")), Qt::LeftButton);
        QTRY_VERIFY(!panel().isVisible());
        QVERIFY(!entry().isChecked());
    }

    void noPicture()
    {
        entry().trigger();
        QTRY_VERIFY(panel().isVisible());
        QCOMPARE(panelText(), QStringLiteral("Picture information\nNo picture"));
    }

    // Over the right edge of the room under the toolbar; the picture area, its
    // scroll range and the controls stay as they were.
    void leavesTheLayoutAlone()
    {
        writePictures();
        OpenPictureFile(*window, folder->FilePath("a.jpg"));
        const QRect area = window->ScrollBox1->geometry();
        const QSize range(window->Client()->horizontalScrollBar()->maximum(),
                          window->Client()->verticalScrollBar()->maximum());
        entry().trigger();
        QTRY_VERIFY(panel().isVisible());
        QCOMPARE(window->ScrollBox1->geometry(), area);
        QCOMPARE(QSize(window->Client()->horizontalScrollBar()->maximum(),
                       window->Client()->verticalScrollBar()->maximum()),
                 range);
        QWidget* viewport = window->Client()->viewport();
        QCOMPARE(panel().parentWidget(), viewport);
        const QRect place = panel().geometry();
        QVERIFY(viewport->rect().contains(place));
        QVERIFY(place.top() >= window->ScrollBox1->y());
        QVERIFY(viewport->width() - place.right() < 16);
        // It follows the window's size.
        window->resize(window->size() + QSize(120, 40));
        QTRY_VERIFY(viewport->width() - panel().geometry().right() < 16);
    }

    void goesToTheFullScreen()
    {
        writePictures();
        OpenPictureFile(*window, folder->FilePath("a.jpg"));
        entry().trigger();
        window->Views->SetFullScreen(true);
        TFullScreenView* screen = window->Views->FullScreenView();
        QTRY_VERIFY(screen->isVisible());
        QTRY_COMPARE(panel().parentWidget(), static_cast<QWidget*>(screen));
        QVERIFY(panel().isVisible());
        // Ctrl+I there, and stepping there.
        pressCtrlI(screen);
        QTRY_VERIFY(!panel().isVisible());
        pressCtrlI(screen);
        QTRY_VERIFY(panel().isVisible());
        QTest::keyClick(screen, Qt::Key_Right);
        QTRY_VERIFY(panelText().contains(QStringLiteral("b.jpg")));
        window->Views->SetFullScreen(false);
        QTRY_COMPARE(panel().parentWidget(), window->Client()->viewport());
        QVERIFY(panel().isVisible());
    }
};

QTEST_MAIN(PictureInformationTest)
#include "test_picture_information.moc"
