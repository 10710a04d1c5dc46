// Open, next and previous as the user drives them, against the list, position,
// counter and caption they must leave behind.
#include "app/main_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/picture_list.h"
#include "browse/open_picture_file.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_tool_bar.h"
#include "platform/picture/jpeg_image.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/open_dialog_driver.h"
#include "view/full_screen_view.h"
#include "view/view_modes.h"

#include <QtTest>
#include <cstdio>
#include <memory>

// Drives a real main window through clicks, key events and an answered file dialog, then compares
// what is left in the PictureFiles list, the PictureIndex position, the counter box and the window
// title. Positions count from 1 and the list from 0, so the current entry is Strings(PictureIndex
// - 1), and position 0 means no entry. The list and position live outside the class, while init
// builds a fresh folder and window for each test. Qt runs the slots in the order declared, so the
// cancelled first open comes before any test that opens a picture. The helpers return the texts of
// message boxes, and an empty list means nothing was reported.
class BrowseCommandsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TfrmMain> window;
    // A new folder per test lets names such as a1.jpg be used again without meeting files from an
    // earlier test.
    std::unique_ptr<TempDir> folder;

    // Clicks the open button and answers its dialog; returns the error reports.
    QStringList open(const std::string& path)
    {
        // The driver must exist before the click, because click() runs the handler, and with it
        // the dialog, before it returns.
        OpenDialogDriver driver(path);
        window->ToolButton1->click();
        QStringList reports;
        // The driver also records the file dialog itself, so that class and boxes without text are
        // left out and only messages remain.
        for (int i = 0; i < driver.count(); ++i)
            if (driver.at(i).className != QLatin1String("QFileDialog") && !driver.at(i).text.isEmpty())
                reports << driver.at(i).text;
        return reports;
    }

    // Steps through a button and returns the text of each box raised meanwhile. The catcher is
    // made first because the boxes appear inside click(). No file dialog is expected here, so
    // nothing is filtered out.
    QStringList click(QAbstractButton* button)
    {
        ModalCatcher catcher;
        button->click();
        QStringList reports;
        for (int i = 0; i < catcher.count(); ++i)
            reports << catcher.at(i).text;
        return reports;
    }

    // A folder of n pictures a1.jpg .. an.jpg; returns the paths in list order.
    std::vector<std::string> makePictures(int n)
    {
        // Each width is ten times the number, so a4.jpg is 40 pixels wide and a shown picture can
        // be told from its neighbours by size.
        for (int i = 1; i <= n; ++i)
            folder->Write(QString("a%1.jpg").arg(i).toStdString(), MakeJpeg({.width = 10 * i, .height = 8}));
        return listedPaths();
    }

    // Copies the entries out, so a test can compare the list before and after an open that may
    // replace it.
    std::vector<std::string> listedPaths() const
    {
        std::vector<std::string> paths;
        for (int i = 0; i < PictureFiles->Count(); ++i)
            paths.push_back(PictureFiles->Strings(i));
        return paths;
    }

    // The text has two forms: "0/0" without spaces before an open has completed, and "2 / 5" with
    // spaces afterwards.
    QString counter() const { return window->Edit2->text(); }
    QString caption() const { return window->windowTitle(); }

private slots:
    void init()
    {
        folder = std::make_unique<TempDir>();
        window = std::make_unique<TfrmMain>();
        frmMain = window.get();
        window->show();
        // Waits until the window is really on screen, since the tests click and press on it. A
        // failure here skips the test body.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // The global pointer is cleared before the window is destroyed, so it never points at a
        // deleted form. The folder goes last, so the files outlast the window that shows them.
        frmMain = nullptr;
        window.reset();
        folder.reset();
    }

    void firstOpenCancelled()
    {
        // An empty path makes the driver cancel the dialog.
        QCOMPARE(open(""), QStringList());
        QCOMPARE(PictureFiles->Count(), 0);
        QCOMPARE(PictureIndex, 0);
        QCOMPARE(counter(), QStringLiteral("0/0"));
        QCOMPARE(caption(), QStringLiteral("Orlavo"));
    }

    void openFindsThePositionAndSteps()
    {
        makePictures(4);
        const std::string chosen = folder->FilePath("a3.jpg");
        QCOMPARE(open(chosen), QStringList());
        QCOMPARE(PictureFiles->Count(), 4);
        // Checked before the lookup below, which would ask for entry -1 if the position were 0.
        QVERIFY(PictureIndex >= 1);
        QCOMPARE(PictureFiles->Strings(PictureIndex - 1), chosen);
        QCOMPARE(counter(), QString("%1 / 4").arg(PictureIndex));
        QCOMPARE(caption(), QStringLiteral("a3.jpg"));

        // Walk to the last entry, then next does nothing there.
        while (PictureIndex < 4)
            QCOMPARE(click(window->ToolButton25), QStringList());
        // Entry 3 counted from 0 is position 4, the end of the list.
        const std::string last = PictureFiles->Strings(3);
        QCOMPARE(counter(), QStringLiteral("4 / 4"));
        // The caption holds the bare file name, so the folder part is split off before comparing.
        QCOMPARE(caption().toStdString(), SplitPath(last).fileName);
        QCOMPARE(click(window->ToolButton25), QStringList());
        QCOMPARE(PictureIndex, 4);

        // And back to the first, where previous does nothing.
        while (PictureIndex > 1)
            click(window->ToolButton27);
        QCOMPARE(counter(), QStringLiteral("1 / 4"));
        QCOMPARE(caption().toStdString(), SplitPath(PictureFiles->Strings(0)).fileName);
        click(window->ToolButton27);
        QCOMPARE(PictureIndex, 1);
        QCOMPARE(counter(), QStringLiteral("1 / 4"));
    }

    // Opening names an entry of the very list the open replaces (a folder's first
    // picture, a benchmark's loop): the name must outlive the emptying.
    void openOfAnEntryOfTheList()
    {
        makePictures(3);
        QCOMPARE(open(folder->FilePath("a2.jpg")), QStringList());
        // Copied now, because the next call refills the list and the expected name must not depend
        // on what it then holds.
        const std::string first = PictureFiles->Strings(0);
        OpenPictureFile(*window, PictureFiles->Strings(0));
        QCOMPARE(PictureIndex, 1);
        QCOMPARE(caption().toStdString(), SplitPath(first).fileName);
        QCOMPARE(counter(), QStringLiteral("1 / 3"));
    }

    // Page Down held: the repeats that come before a picture can be shown move the
    // position and the counter, and only the last position's picture is shown. The
    // first press shows its picture at once, as every single step does.
    void heldKeyShowsTheLastPositionOnly()
    {
        makePictures(5);
        OpenPictureFile(*window, folder->FilePath("a1.jpg"));
        // The first open only fills the list. The second starts from its first entry, whichever
        // file that is, so the positions below are certain.
        const std::vector<std::string> listed = listedPaths();
        OpenPictureFile(*window, listed[0]);
        // Overwritten after the listing, so it stays entry 3 and the held key has to pass over it.
        WriteFileBytes(listed[2], BytesOf("not a picture"));  // would be reported if shown
        auto name = [](const std::string& path) { return QString::fromStdString(SplitPath(path).fileName); };
        // Loaded separately to give the width expected at position 4.
        TJPEGImage fourth;
        fourth.LoadFromFile(listed[3]);

        // Lives to the end of the test, so the single report counted there also proves that the
        // held key raised none.
        ModalCatcher catcher;
        // The last argument marks an auto-repeat: false for the first press, true for the repeats
        // that follow.
        QTest::simulateEvent(window.get(), true, Qt::Key_PageDown, Qt::NoModifier, QString(), false);
        QCOMPARE(caption(), name(listed[1]));
        QCOMPARE(counter(), QStringLiteral("2 / 5"));
        for (int repeat = 0; repeat < 2; ++repeat)
            QTest::simulateEvent(window.get(), true, Qt::Key_PageDown, Qt::NoModifier, QString(), true);
        // The first press reached 2 and the two repeats make 4, counted before the event loop has
        // had a chance to run.
        QCOMPARE(PictureIndex, 4);
        QCOMPARE(counter(), QStringLiteral("4 / 5"));
        QCOMPARE(caption(), name(listed[1]));  // the display follows the queued steps
        // QTRY_COMPARE keeps the event loop running while it waits, which lets the queued display
        // happen.
        QTRY_COMPARE(caption(), name(listed[3]));
        // The width shows that the picture itself changed and not just the title.
        QCOMPARE(window->Image1->Picture().Graphic()->Width(), fourth.Width());
        QTest::simulateEvent(window.get(), false, Qt::Key_PageDown, Qt::NoModifier, QString(), false);

        // Released, a press shows at once again, failures reported as always.
        QTest::simulateEvent(window.get(), true, Qt::Key_PageUp, Qt::NoModifier, QString(), false);
        // Page Up goes from 4 to 3, the overwritten file. The position moves even though the
        // display fails.
        QCOMPARE(PictureIndex, 3);
        catcher.waitForCount(1, 30000);
        QCOMPARE(catcher.count(), 1);
        QCOMPARE(catcher.at(0).text, QStringLiteral("JPEG error #53."));
        // A failed single step leaves the counter at the last picture shown, so it reads 4 while
        // the position is 3.
        QCOMPARE(counter(), QStringLiteral("4 / 5"));
    }

    void openThatDoesNotCompleteChangesNothing_data()
    {
        QTest::addColumn<QString>("attempt");  // empty: the dialog is cancelled
        QTest::addColumn<QStringList>("reports");
        QTest::newRow("cancelled") << QString() << QStringList();
        QTest::newRow("picture fails to show") << "broken.jpg" << QStringList{"JPEG error #53."};
        // The %1 is filled in by the test, since the folder's path is known only when it runs.
        QTest::newRow("missing file typed in") << "gone.jpg"
                                               << QStringList{"Cannot open file \"%1\". No such file or directory."};
    }

    void openThatDoesNotCompleteChangesNothing()
    {
        QFETCH(QString, attempt);
        QFETCH(QStringList, reports);
        makePictures(7);
        open(folder->FilePath("a1.jpg"));
        // Only one of the two loops runs, depending on where a1.jpg is listed. Position 3 of 7
        // leaves room to step both ways afterwards.
        while (PictureIndex < 3)
            click(window->ToolButton25);
        while (PictureIndex > 3)
            click(window->ToolButton27);
        const std::vector<std::string> list = listedPaths();
        QCOMPARE(counter(), QStringLiteral("3 / 7"));
        const QString shownCaption = caption();
        // Kept only to compare addresses: the same object afterwards means the shown picture was
        // not replaced.
        TGraphic* shown = window->Image1->Picture().Graphic();

        // A second folder, so an open that wrongly took over its listing would show up as a
        // different list.
        TempDir elsewhere;
        elsewhere.Write("broken.jpg", BytesOf("not a picture"));
        const std::string path = attempt.isEmpty() ? std::string() : elsewhere.FilePath(attempt.toStdString());
        // Only the missing-file report has a %1 to fill; the JPEG message comes through unchanged.
        for (QString& report : reports)
            report = report.arg(QString::fromStdString(path));
        QCOMPARE(open(path), reports);

        QCOMPARE(listedPaths(), list);
        QCOMPARE(PictureIndex, 3);
        QCOMPARE(counter(), QStringLiteral("3 / 7"));
        QCOMPARE(caption(), shownCaption);
        QCOMPARE(window->Image1->Picture().Graphic(), shown);
        // Stepping on to 4 and back to 3 shows that the old list still works and is not merely
        // still stored.
        QCOMPARE(click(window->ToolButton25), QStringList());
        QCOMPARE(counter(), QStringLiteral("4 / 7"));
        QCOMPARE(caption().toStdString(), SplitPath(list[3]).fileName);
        QCOMPARE(click(window->ToolButton27), QStringList());
        QCOMPARE(counter(), QStringLiteral("3 / 7"));
    }

    // The mouse's back and forward buttons step, over any part of the window and
    // over the full screen.
    void mouseBackAndForwardButtonsStep()
    {
        makePictures(3);
        open(folder->FilePath("a2.jpg"));
        QTest::mousePress(window->Image1, Qt::ForwardButton);
        QCOMPARE(counter(), QStringLiteral("3 / 3"));
        QTest::mousePress(window->ToolBar1, Qt::BackButton);
        QCOMPARE(counter(), QStringLiteral("2 / 3"));
        window->Views->SetFullScreen(true);
        // Full screen is a widget of its own, so it has to handle the button separately from the
        // window's parts.
        QTest::mousePress(window->Views->FullScreenView(), Qt::BackButton);
        QCOMPARE(counter(), QStringLiteral("1 / 3"));
        window->Views->SetFullScreen(false);
        // Other buttons do not step.
        QTest::mousePress(window->Image1, Qt::MiddleButton);
        QCOMPARE(counter(), QStringLiteral("1 / 3"));
    }

    // A hidden picture opened by name shows, though no listing names it.
    void pictureNotInTheList()
    {
        makePictures(3);
        const std::string hidden = folder->Write(".photo.jpg", MakeJpeg({}));
        QCOMPARE(open(hidden), QStringList());
        // Three pictures are listed but none is the open one, so the position is 0 and the counter
        // reads "0 / 3".
        QCOMPARE(PictureIndex, 0);
        QCOMPARE(counter(), QStringLiteral("0 / 3"));
        QCOMPARE(caption(), QStringLiteral(".photo.jpg"));
        // Previous stays at 0, while next goes from 0 to the first entry.
        click(window->ToolButton27);
        QCOMPARE(PictureIndex, 0);
        click(window->ToolButton25);
        QCOMPARE(PictureIndex, 1);
        QCOMPARE(counter(), QStringLiteral("1 / 3"));
    }

    // Every name JPEG files go by is listed and shown alike, in name order.
    void everyJpegNameIsListed()
    {
        makePictures(2);
        for (const char* name : {"a1.jpeg", "b.JPE", "c.jfif"})
            folder->Write(name, MakeJpeg({}));
        QCOMPARE(open(folder->FilePath("a1.jpeg")), QStringList());
        // In name order a1.jpeg comes before a1.jpg, because "e" precedes "p". It is therefore 1
        // of 5, and four steps reach the end.
        QCOMPARE(counter(), QStringLiteral("1 / 5"));
        const QStringList captions{"a1.jpg", "a2.jpg", "b.JPE", "c.jfif"};
        for (const QString& expected : captions) {
            QCOMPARE(click(window->ToolButton25), QStringList());
            QCOMPARE(caption(), expected);
        }
        QCOMPARE(counter(), QStringLiteral("5 / 5"));
    }

    void folderWithoutListedPictures()
    {
        const std::string hidden = folder->Write(".only.jpg", MakeJpeg({}));
        open(hidden);
        // With spaces: the folder was listed and found empty, unlike the "0/0" of a window that
        // has opened nothing.
        QCOMPARE(counter(), QStringLiteral("0 / 0"));
        QVERIFY(counter() != QStringLiteral("0/0"));
        click(window->ToolButton25);
        click(window->ToolButton27);
        QCOMPARE(PictureIndex, 0);
    }

    void oneEntryList()
    {
        makePictures(1);
        open(folder->FilePath("a1.jpg"));
        QCOMPARE(counter(), QStringLiteral("1 / 1"));
        // The only entry is both first and last, so neither button moves.
        click(window->ToolButton25);
        click(window->ToolButton27);
        QCOMPARE(PictureIndex, 1);
    }

    void letterCaseMismatchFindsNothing()
    {
        folder->Write("Photo.jpg", MakeJpeg({}));
        // The dialog returns a name the folder does not store in that letter case:
        // the display fails on a case-sensitive file system, and nothing is listed.
        const QStringList reports = open(folder->FilePath("photo.jpg"));
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports.first().startsWith("Cannot open file"));
        QCOMPARE(PictureFiles->Count(), 0);
        QCOMPARE(counter(), QStringLiteral("0/0"));
    }

    void listedFileDeletedAfterTheOpen()
    {
        makePictures(4);
        open(folder->FilePath("a1.jpg"));
        const std::vector<std::string> paths = listedPaths();
        // Position and counter are set by hand, so the next step lands on paths[1] wherever a1.jpg
        // was listed.
        PictureIndex = 1;
        window->Edit2->setText(QString::fromStdString(CounterText(1, 4)));
        // Removed after the listing, so the entry stays in the list without a file behind it.
        std::remove(paths[1].c_str());

        const QStringList reports = click(window->ToolButton25);
        QCOMPARE(reports, QStringList{QString("Cannot open file \"%1\". No such file or directory.")
                                          .arg(QString::fromStdString(paths[1]))});
        // The position moves onto the failed entry while the counter keeps 1. Because it moved,
        // the next click goes on to 3 instead of trying the same file again.
        QCOMPARE(PictureIndex, 2);
        QCOMPARE(counter(), QStringLiteral("1 / 4"));

        QCOMPARE(click(window->ToolButton25), QStringList());
        QCOMPARE(PictureIndex, 3);
        QCOMPARE(counter(), QStringLiteral("3 / 4"));
        QCOMPARE(caption().toStdString(), SplitPath(paths[2]).fileName);

        QCOMPARE(click(window->ToolButton27).size(), 1);  // the deleted one again
        QCOMPARE(PictureIndex, 2);
        QCOMPARE(click(window->ToolButton27), QStringList());
        QCOMPARE(PictureIndex, 1);
        QCOMPARE(caption().toStdString(), SplitPath(paths[0]).fileName);
    }

    void nameThatIsNotUtf8IsListedShownAndCaptioned()
    {
        folder->Write("a.jpg", MakeJpeg({}));
        // Written by its raw bytes: Qt's file names are text and cannot hold them.
        const std::string odd = folder->Path() + "/caf\xE9.jpg";
        // The width of 33 identifies this picture once it is shown.
        const Bytes jpeg = MakeJpeg({.width = 33, .height = 22});
        FILE* file = std::fopen(odd.c_str(), "wb");
        QVERIFY(file);
        QCOMPARE(std::fwrite(jpeg.data(), 1, jpeg.size(), file), jpeg.size());
        std::fclose(file);
        open(folder->FilePath("a.jpg"));
        QCOMPARE(PictureFiles->Count(), 2);
        // Starts at 0, which is no valid position, so the check below fails unless the file is
        // found.
        int oddIndex = 0;
        FindPosition(*PictureFiles, odd, oddIndex);
        QVERIFY(oddIndex > 0);
        // Starts on the other of the two entries: if the odd name is 1, start at 2 and click
        // previous; if it is 2, start at 1 and click next.
        PictureIndex = oddIndex == 1 ? 2 : 1;
        QCOMPARE(click(oddIndex > PictureIndex ? window->ToolButton25 : window->ToolButton27), QStringList());
        QCOMPARE(PictureIndex, oddIndex);
        QCOMPARE(window->Image1->Picture().Graphic()->Width(), 33);
        // Only the ends are compared, because the byte between them is not valid UTF-8 and has no
        // certain form as text.
        QVERIFY(caption().startsWith(QStringLiteral("caf")));
        QVERIFY(caption().endsWith(QStringLiteral(".jpg")));
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(BrowseCommandsTest)
#include "test_browse_commands.moc"
