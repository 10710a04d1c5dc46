// Copying the shown picture (its pixels at actual size, turned as shown) and its
// path; culling: the shown picture's file to the desktop's trash, the next one
// shown, and back again in reverse order. The trash is a scratch one (the
// desktop's data folder points into the test's folder), on a real folder.
#include "app/main_window.h"
#include "app/picture_copy.h"
#include "browse/core/picture_list.h"
#include "browse/open_picture_file.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/picture/jpeg_image.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/key_press.h"
#include "view/picture_context_menu.h"
#include "view/view_modes.h"

#include <QClipboard>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>
#include <memory>

// Presses keys and menu entries in a real window, then checks the clipboard, the files on disk and
// a one-line summary of what is shown. Each test gets two scratch folders, one for the pictures
// and one that serves as the desktop's data folder, so trashed files can be looked up by path.
// openFolder writes and opens pictures, press sends a key and returns the reports it raised, and
// shown joins position, counter, caption and picture name. PictureIndex lives outside the class,
// so init sets it back to 0 before each window is made.
class CopyAndTrashTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> folder;
    std::unique_ptr<TempDir> home;
    std::unique_ptr<TfrmMain> window;

    QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

    // The desktop's trash keeps each file under files/ and a matching .trashinfo record under
    // info/, so both places are checked.
    std::string trashFiles() const { return home->Path() + "/Trash/files/"; }
    std::string trashInfo() const { return home->Path() + "/Trash/info/"; }

    // A failed stat counts as absent, whatever the reason for the failure.
    static bool exists(const std::string& path)
    {
        struct stat info {};
        return stat(path.c_str(), &info) == 0;
    }

    QStringList press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return PressCatchingReports(*window, key, modifiers);
    }

    // Position | counter | caption | the shown picture's file name.
    QString shown() const
    {
        // The name comes from the picture and not from the caption, so the summary reveals it if
        // the two disagree.
        const std::string& path = window->Image1->Picture().Path();
        // With no picture the path is empty: rfind gives npos, adding 1 wraps to 0, and the last
        // part is an empty string.
        return QString("%1 | %2 | %3 | %4")
            .arg(PictureIndex)
            .arg(window->Edit2->text(), window->windowTitle(),
                 QString::fromStdString(path.substr(path.rfind('/') + 1)));
    }

    void openFolder(int pictures, int at)
    {
        for (int i = 1; i <= pictures; ++i)
            folder->Write(QString("p%1.jpg").arg(i).toStdString(), MakeJpeg({.width = 10 * i, .height = 8}));
        // The number in the name is also the position, as p1 to p4 sort in that order.
        OpenPictureFile(*window, folder->FilePath(QString("p%1.jpg").arg(at).toStdString()));
    }

private slots:
    void init()
    {
        PictureIndex = 0;
        folder = std::make_unique<TempDir>();
        home = std::make_unique<TempDir>();
        // Set before the window is made, so that anything it trashes goes into this test's folder
        // and not the user's own trash.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home->Path()));
        window = std::make_unique<TfrmMain>();
        frmMain = window.get();
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Leftovers from an earlier test would otherwise upset the checks that no image was
        // copied.
        clipboard().clear();
    }

    void cleanup()
    {
        frmMain = nullptr;
        window.reset();
        folder.reset();
        home.reset();
    }

    void copyPictureAtActualSize_data()
    {
        QTest::addColumn<bool>("fit");
        QTest::addColumn<bool>("turn");
        QTest::newRow("actual size") << false << false;
        QTest::newRow("turned as the camera did") << false << true;
        QTest::newRow("fitted: decoded smaller, copied whole") << true << false;
        QTest::newRow("fitted and turned") << true << true;
    }

    void copyPictureAtActualSize()
    {
        QFETCH(bool, fit);
        QFETCH(bool, turn);
        const QSize stored(1600, 1200);
        // Orientation 6 asks for a quarter turn clockwise. The sides differ, so a turned copy is
        // recognised by its size alone: 1200 by 1600 instead of 1600 by 1200.
        const Bytes jpeg = MakeJpeg({.width = stored.width(), .height = stored.height(),
                                     .colors = JpegColors::RgbQuadrants, .app1 = ExifApp1({.orientation = 6})});
        // Turn and view are set before the open, so the picture is loaded under them from the
        // start.
        window->Views->SetTurnAsCamera(turn);
        if (fit)
            window->Views->SetView(WindowView::FitToWindow);
        OpenPictureFile(*window, folder->Write("q.jpg", jpeg));
        // The spy is connected before the key press, so a signal sent during the press is counted
        // too.
        QSignalSpy copied(window->Copy, &PictureCopy::PictureCopied);
        QCOMPARE(press(Qt::Key_C, Qt::ControlModifier), QStringList());
        // The copy may finish after the key press returns, so the clipboard is read only once the
        // signal has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(copied.count(), 1, 30000);
        const QImage image = clipboard().image();
        // The stored size is expected even when fitted, where the picture on screen is smaller.
        QCOMPARE(image.size(), turn ? stored.transposed() : stored);
        // Red is the stored top-left quadrant: turned a quarter clockwise, it is top right.
        const QPoint red = turn ? QPoint(image.width() - 10, 10) : QPoint(10, 10);
        // JPEG changes colours slightly, so the test asks for clearly red instead of an exact
        // value.
        QVERIFY(qRed(image.pixel(red)) > 200 && qGreen(image.pixel(red)) < 60);
    }

    void copyPathAsText()
    {
        openFolder(2, 2);
        QCOMPARE(press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier), QStringList());
        QCOMPARE(clipboard().text(), QString::fromStdString(folder->FilePath("p2.jpg")));
        // The menu entry must give the same text as the key.
        window->Views->ContextMenu()->CopyPath->trigger();
        QCOMPARE(clipboard().text(), QString::fromStdString(folder->FilePath("p2.jpg")));
    }

    // A box being edited keeps its own copy and Delete.
    void anEditedBoxKeepsItsCopyAndDelete()
    {
        openFolder(3, 2);
        window->SpinEdit1->setFocus(Qt::TabFocusReason);
        // Focus from the Tab key alone does not start editing; the click does.
        QTest::mouseClick(window->SpinEdit1, Qt::LeftButton);
        // Everything is selected, so copy takes the whole "1" and Delete empties the box.
        window->SpinEdit1->selectAll();
        QCOMPARE(press(Qt::Key_C, Qt::ControlModifier), QStringList());
        QCOMPARE(clipboard().text(), QStringLiteral("1"));
        QVERIFY(clipboard().image().isNull());
        QCOMPARE(press(Qt::Key_Delete), QStringList());
        QCOMPARE(window->SpinEdit1->text(), QString());
        // Delete emptied the box and did not reach the picture's file.
        QVERIFY(exists(folder->FilePath("p2.jpg")));
        QCOMPARE(shown(), QStringLiteral("2 | 2 / 3 | p2.jpg | p2.jpg"));
    }

    // Not edited, either box lets Delete trash and Ctrl+Z put back; edited, it
    // keeps both (and Ctrl+C) for itself.
    void theBoxesKeepDeleteAndUndoOnlyWhileEdited_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("delay box") << "SpinEdit1";
        QTest::newRow("counter box") << "Edit2";
    }

    void theBoxesKeepDeleteAndUndoOnlyWhileEdited()
    {
        QFETCH(QString, box);
        openFolder(3, 1);
        // Both boxes are line edits found by object name, so one test body serves both rows.
        auto* control = window->findChild<QLineEdit*>(box);
        // Focused but not edited: the window still handles Delete and Ctrl+Z.
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(press(Qt::Key_Delete), QStringList());
        QVERIFY(exists(trashFiles() + "p1.jpg"));
        QCOMPARE(press(Qt::Key_Z, Qt::ControlModifier), QStringList());
        QVERIFY(exists(folder->FilePath("p1.jpg")));

        // The click makes it an edited box, and the same keys must now leave file and clipboard
        // alone.
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(3, control->height() / 2));
        QCOMPARE(press(Qt::Key_Delete), QStringList());
        QCOMPARE(press(Qt::Key_Z, Qt::ControlModifier), QStringList());
        QCOMPARE(press(Qt::Key_C, Qt::ControlModifier), QStringList());
        QVERIFY(exists(folder->FilePath("p1.jpg")));
        QVERIFY(clipboard().image().isNull());
        QCOMPARE(shown(), QStringLiteral("1 | 1 / 3 | p1.jpg | p1.jpg"));
        QCOMPARE(QApplication::focusWidget(), control);
    }

    void trashShowsTheNextAndUndoPutsBackInReverseOrder()
    {
        openFolder(4, 2);
        QCOMPARE(press(Qt::Key_Delete), QStringList());
        QVERIFY(!exists(folder->FilePath("p2.jpg")));
        QVERIFY(exists(trashFiles() + "p2.jpg"));
        QVERIFY(exists(trashInfo() + "p2.jpg.trashinfo"));
        // The position stays 2 while the list shrinks from 4 to 3, so p3.jpg moves up into the
        // gap.
        QCOMPARE(shown(), QStringLiteral("2 | 2 / 3 | p3.jpg | p3.jpg"));

        // The last picture trashed: the one before it shows.
        QCOMPARE(press(Qt::Key_End), QStringList());
        // The End key went to p4.jpg at 3 of 3. Nothing follows it, so the position falls back to
        // 2.
        window->Views->ContextMenu()->MoveToTrash->trigger();
        QCOMPARE(shown(), QStringLiteral("2 | 2 / 2 | p3.jpg | p3.jpg"));

        QCOMPARE(press(Qt::Key_Z, Qt::ControlModifier), QStringList());
        // The last one trashed returns first: p4.jpg at 3 of 3, then p2.jpg at 2 of 4, each at its
        // old place and shown.
        QCOMPARE(shown(), QStringLiteral("3 | 3 / 3 | p4.jpg | p4.jpg"));
        QCOMPARE(press(Qt::Key_Z, Qt::ControlModifier), QStringList());
        QCOMPARE(shown(), QStringLiteral("2 | 2 / 4 | p2.jpg | p2.jpg"));
        for (const char* name : {"p2.jpg", "p4.jpg"}) {
            QVERIFY(exists(folder->FilePath(name)));
            QVERIFY(!exists(trashFiles() + name));
            // The record must go along with the file, or the trash would list something it no
            // longer holds.
            QVERIFY(!exists(trashInfo() + name + ".trashinfo"));
        }
        // Nothing left to put back.
        QCOMPARE(press(Qt::Key_Z, Qt::ControlModifier), QStringList());
        QCOMPARE(shown(), QStringLiteral("2 | 2 / 4 | p2.jpg | p2.jpg"));
    }

    void trashingTheOnlyPictureLeavesNoneShown()
    {
        openFolder(1, 1);
        QCOMPARE(press(Qt::Key_Delete), QStringList());
        // Position 0 and the spaced "0 / 0" belong to an emptied list, with the plain window title
        // and no picture name.
        QCOMPARE(shown(), QStringLiteral("0 | 0 / 0 | Orlavo | "));
        QVERIFY(!window->Image1->Picture().Graphic());
        QCOMPARE(press(Qt::Key_Delete), QStringList());  // nothing shown: nothing to trash
        // Nor anything to zoom: the picture put back shows in the view it had.
        QCOMPARE(press(Qt::Key_Equal), QStringList());
        QCOMPARE(window->Views->View(), WindowView::ActualSize);
        QCOMPARE(press(Qt::Key_Z, Qt::ControlModifier), QStringList());
        QCOMPARE(shown(), QStringLiteral("1 | 1 / 1 | p1.jpg | p1.jpg"));
        QCOMPARE(window->Views->View(), WindowView::ActualSize);
    }

    // What cannot be trashed or put back stays where it is, with a report.
    void failuresLeaveTheFilesWhereTheyAre()
    {
        openFolder(3, 1);
        const std::string gone = folder->FilePath("p1.jpg");
        // Deleted without the window's knowledge, so the entry is still listed and the move to the
        // trash fails.
        QVERIFY(QFile::remove(QString::fromStdString(gone)));
        const QStringList reports = press(Qt::Key_Delete);
        QCOMPARE(reports.size(), 1);
        // Only the start is compared, because a further explanation follows it.
        QVERIFY2(reports[0].startsWith(QString::fromStdString("Cannot move \"" + gone + "\" to the trash. ")),
                 qPrintable(reports[0]));
        QCOMPARE(shown(), QStringLiteral("1 | 1 / 3 | p1.jpg | p1.jpg"));

        QCOMPARE(press(Qt::Key_Right), QStringList());
        QCOMPARE(press(Qt::Key_Delete), QStringList());
        // p1.jpg is still listed without its file, so trashing p2.jpg leaves two entries with
        // p3.jpg second.
        QCOMPARE(shown(), QStringLiteral("2 | 2 / 2 | p3.jpg | p3.jpg"));
        // A new file of the trashed one's name: the trash keeps its own.
        folder->Write("p2.jpg", MakeJpeg({.width = 5, .height = 5}));
        const QStringList putBack = press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(putBack, QStringList{QString::fromStdString("Cannot put \"" + folder->FilePath("p2.jpg") +
                                                             "\" back. A file of that name is there.")});
        QVERIFY(exists(trashFiles() + "p2.jpg"));
        // The size matches the new 5 by 5 picture, so undo did not overwrite it.
        QCOMPARE(QFileInfo(QString::fromStdString(folder->FilePath("p2.jpg"))).size(),
                 qint64(MakeJpeg({.width = 5, .height = 5}).size()));
    }

    void aReadOnlyFolderKeepsItsPicture()
    {
        // Permission bits do not stop the superuser, so the move would succeed and there would be
        // nothing to test.
        if (geteuid() == 0)
            QSKIP("the superuser writes into read-only folders");
        openFolder(2, 1);
        // Moving a file out needs write permission on its folder, not on the file itself.
        QCOMPARE(chmod(folder->Path().c_str(), 0555), 0);
        const QStringList reports = press(Qt::Key_Delete);
        // Restored before any check, because a failing check leaves the test at once and the
        // folder would stay read-only.
        chmod(folder->Path().c_str(), 0755);
        QCOMPARE(reports.size(), 1);
        QVERIFY(exists(folder->FilePath("p1.jpg")));
        QCOMPARE(shown(), QStringLiteral("1 | 1 / 2 | p1.jpg | p1.jpg"));
    }
};

// The clipboard and widgets need the application object that this main() creates before the tests
// run.
QTEST_MAIN(CopyAndTrashTest)
#include "test_copy_and_trash.moc"
