// The list and the shown picture following the files on disk, on a real folder:
// a shown picture rewritten shows its new pixels in the view as it was, pictures
// added and removed join and leave the list, a removed shown picture stays until
// the steps go on from where it was, and files named on the command line follow
// only themselves.
#include "app/main_window.h"
#include "app/open_from_command_line.h"
#include "browse/core/picture_list.h"
#include "browse/open_picture_file.h"
#include "browse/picture_preparer.h"
#include "platform/controls/form_client.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_tool_bar.h"
#include "platform/controls/t_xp_button.h"
#include "platform/picture/jpeg_image.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/modal_catcher.h"
#include "tests/support/picture_checks.h"
#include "view/view_modes.h"

#include <QScrollBar>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

constexpr int kWait = 10000;  // generous: the machine may be loaded
constexpr QRgb kRed = qRgb(220, 30, 30);
constexpr QRgb kBlue = qRgb(30, 30, 220);
constexpr QRgb kGreen = qRgb(30, 200, 30);

Bytes solid(QRgb colour, int width = 64, int height = 48)
{
    return MakeJpeg({.width = width, .height = height, .colors = JpegColors::Solid, .solid = colour});
}

// Written through one descriptor, the file keeping its inode, as an editor saving
// in place does.
void writeInPlace(const std::string& path, const Bytes& data, int flags = O_TRUNC)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | flags, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(write(fd, data.data(), data.size()), ssize_t(data.size()));
    QCOMPARE(close(fd), 0);
}

// A whole new file renamed over the old one, as most programs save.
void replaceByRename(const std::string& path, const Bytes& data)
{
    const std::string written = path + ".part";
    WriteFileBytes(written, data);
    QCOMPARE(std::rename(written.c_str(), path.c_str()), 0);
}

// The colour of the shown bitmap at (x, y) once decoded whole; 0 before.
QRgb decodedColour(const TJPEGImage* picture, int x, int y)
{
    if (!picture || !picture->IsDecoded() || picture->BitmapSoFar().isNull())
        return 0;
    return picture->BitmapSoFar().pixel(x, y);
}

// Stamped a day ago, as files that have long been where they are.
void makeOld(const std::string& path)
{
    const timespec dayAgo{time(nullptr) - 24 * 60 * 60, 0};
    const timespec times[2] = {dayAgo, dayAgo};
    QCOMPARE(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// More records than the kernel queues for one watcher.
int recordsToOverflow()
{
    int queued = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
    return queued + 16;
}

}  // namespace

class FollowFolderTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> folder;
    std::unique_ptr<TfrmMain> window;

    const TJPEGImage* shown() const { return window->Image1->Picture().Jpeg(); }
    QRgb shownColour(int x = 8, int y = 8) const { return decodedColour(shown(), x, y); }
    QString counter() const { return window->Edit2->text(); }
    QString caption() const { return window->windowTitle(); }

    // Pictures named by the blank-separated names, each its own colour.
    void makePictures(const QString& names)
    {
        for (const QString& name : names.split(' '))
            folder->Write(name.toStdString(), solid(kRed));
    }

    QString listedNames() const
    {
        QStringList names;
        for (int i = 0; i < PictureFiles->Count(); ++i)
            names << QString::fromStdString(PictureFiles->Strings(i).substr(folder->Path().size() + 1));
        return names.join(' ');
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

    void rewrittenShownPictureShowsInTheSameView_data()
    {
        QTest::addColumn<QString>("save");
        QTest::newRow("written in place") << "in place";
        QTest::newRow("replaced by a rename") << "rename over";
        QTest::newRow("old one renamed away, written anew") << "rename away";
    }

    // Zoomed and scrolled, the new pixels come in the same view at the same place.
    void rewrittenShownPictureShowsInTheSameView()
    {
        QFETCH(QString, save);
        const std::string path = folder->Write("a.jpg", solid(kRed, 1600, 1200));
        folder->Write("b.jpg", solid(kRed));
        ModalCatcher catcher;
        OpenPictureFile(*window, path);
        window->Views->SetZoom(2);
        QTRY_VERIFY_WITH_TIMEOUT(Near(shownColour(), kRed), kWait);
        QScrollBar* across = window->Client()->horizontalScrollBar();
        QScrollBar* down = window->Client()->verticalScrollBar();
        across->setValue(700);
        down->setValue(500);
        const QPoint scrolled(across->value(), down->value());
        QVERIFY(scrolled.x() > 0 && scrolled.y() > 0);
        const unsigned loads = window->Image1->Picture().Loads();

        const Bytes blue = solid(kBlue, 1600, 1200);
        if (save == "in place") {
            writeInPlace(path, blue);
        } else if (save == "rename over") {
            replaceByRename(path, blue);
        } else {
            QCOMPARE(std::rename(path.c_str(), (path + "~").c_str()), 0);
            WriteFileBytes(path, blue);
        }
        QTRY_VERIFY_WITH_TIMEOUT(Near(shownColour(), kBlue), kWait);
        QVERIFY(window->Image1->Picture().Loads() > loads);
        QCOMPARE(window->Views->View(), WindowView::Zoomed);
        QCOMPARE(window->Views->ZoomFactor(), 2.0);
        QCOMPARE(QPoint(across->value(), down->value()), scrolled);
        QCOMPARE(listedNames(), QStringLiteral("a.jpg b.jpg"));
        QCOMPARE(PictureIndex, 1);
        QCOMPARE(catcher.count(), 0);
    }

    // Written in two steps with a pause that lets the first half show: the whole
    // picture shows in the end, and nothing is reported meanwhile.
    void halfWrittenPictureEndsShowingWhole()
    {
        const std::string path = folder->Write("a.jpg", solid(kRed, 256, 256));
        ModalCatcher catcher;
        OpenPictureFile(*window, path);
        QTRY_VERIFY_WITH_TIMEOUT(Near(shownColour(), kRed), kWait);
        const unsigned loads = window->Image1->Picture().Loads();

        const Bytes blue = solid(kBlue, 256, 256);
        const size_t half = blue.size() / 2;
        writeInPlace(path, Bytes(blue.begin(), blue.begin() + long(half)));
        QTRY_VERIFY_WITH_TIMEOUT(window->Image1->Picture().Loads() > loads, kWait);
        writeInPlace(path, Bytes(blue.begin() + long(half), blue.end()), O_APPEND);
        QTRY_VERIFY_WITH_TIMEOUT(Near(shownColour(8, 8), kBlue) && Near(shownColour(250, 250), kBlue), kWait);
        QCOMPARE(catcher.count(), 0);
    }

    // The picture made ready ahead is made again from the file as it is now.
    void preparedPictureIsPreparedAgain()
    {
        makePictures("a.jpg b.jpg");
        OpenPictureFile(*window, folder->FilePath("a.jpg"));
        PicturePreparer& next = window->NextPicture();
        QTRY_VERIFY_WITH_TIMEOUT(next.State() == DecodingState::Complete, kWait);
        QCOMPARE(next.PreparedPath(), folder->FilePath("b.jpg"));

        writeInPlace(folder->FilePath("b.jpg"), solid(kGreen));
        QTRY_VERIFY_WITH_TIMEOUT(next.State() == DecodingState::Complete && Near(decodedColour(next.Prepared(), 8, 8), kGreen),
                                 kWait);
        window->ToolButton25->click();
        QCOMPARE(caption(), QStringLiteral("b.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(Near(shownColour(), kGreen), kWait);
    }

    // Added in name order around the position, which stays on its picture; names
    // the listing would not list are passed over.
    void addedPicturesJoinTheList()
    {
        makePictures("b.jpg d.jpg");
        OpenPictureFile(*window, folder->FilePath("d.jpg"));
        QCOMPARE(counter(), QStringLiteral("2 / 2"));

        folder->Write("notes.txt", BytesOf("no picture"));
        folder->Write(".hidden.jpg", solid(kRed));
        QVERIFY(QDir(QString::fromStdString(folder->Path())).mkdir("folder.jpg"));
        makePictures("a.jpg C.JPG");
        QTRY_COMPARE_WITH_TIMEOUT(counter(), QStringLiteral("4 / 4"), kWait);
        QCOMPARE(listedNames(), QStringLiteral("a.jpg b.jpg C.JPG d.jpg"));
        makePictures("e.jpg");
        QTRY_COMPARE_WITH_TIMEOUT(counter(), QStringLiteral("4 / 5"), kWait);
        QCOMPARE(caption(), QStringLiteral("d.jpg"));

        // A picture renamed within the folder leaves its place and takes its new one.
        QCOMPARE(std::rename(folder->FilePath("a.jpg").c_str(), folder->FilePath("f.jpg").c_str()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(listedNames(), QStringLiteral("b.jpg C.JPG d.jpg e.jpg f.jpg"), kWait);
        QCOMPARE(counter(), QStringLiteral("3 / 5"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QCOMPARE(caption(), QStringLiteral("f.jpg"));
        QCOMPARE(counter(), QStringLiteral("5 / 5"));
    }

    void removedPictureLeavesTheList()
    {
        makePictures("a.jpg b.jpg c.jpg d.jpg");
        OpenPictureFile(*window, folder->FilePath("c.jpg"));
        QCOMPARE(counter(), QStringLiteral("3 / 4"));
        QCOMPARE(std::remove(folder->FilePath("a.jpg").c_str()), 0);
        QCOMPARE(std::remove(folder->FilePath("d.jpg").c_str()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(listedNames(), QStringLiteral("b.jpg c.jpg"), kWait);
        QCOMPARE(counter(), QStringLiteral("2 / 2"));
        QCOMPARE(caption(), QStringLiteral("c.jpg"));
    }

    void removedShownPictureStaysUntilTheSteps_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("then");
        QTest::newRow("next") << int(Qt::Key_Right) << "c.jpg";
        QTest::newRow("previous") << int(Qt::Key_Left) << "a.jpg";
        QTest::newRow("home") << int(Qt::Key_Home) << "a.jpg";
        QTest::newRow("end") << int(Qt::Key_End) << "d.jpg";
    }

    void removedShownPictureStaysUntilTheSteps()
    {
        QFETCH(int, key);
        QFETCH(QString, then);
        makePictures("a.jpg b.jpg c.jpg d.jpg");
        OpenPictureFile(*window, folder->FilePath("b.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(Near(shownColour(), kRed), kWait);
        QCOMPARE(std::remove(folder->FilePath("b.jpg").c_str()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(listedNames(), QStringLiteral("a.jpg c.jpg d.jpg"), kWait);
        QCOMPARE(caption(), QStringLiteral("b.jpg"));
        QVERIFY(Near(shownColour(), kRed));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(caption(), then);
        QCOMPARE(PictureFiles->Strings(PictureIndex - 1), folder->FilePath(then.toStdString()));
        QCOMPARE(counter(), QString("%1 / 3").arg(PictureIndex));
    }

    // The slideshow's next tick shows the list as it is then: the picture added
    // after the shown one comes next, not the one made ready before it came.
    void slideshowStepsThroughTheListAsItIs()
    {
        makePictures("a.jpg c.jpg");
        OpenPictureFile(*window, folder->FilePath("a.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(window->NextPicture().State() == DecodingState::Complete, kWait);
        makePictures("b.jpg");
        QTRY_COMPARE_WITH_TIMEOUT(counter(), QStringLiteral("1 / 3"), kWait);
        window->xpButton1->click();
        QTRY_COMPARE_WITH_TIMEOUT(caption(), QStringLiteral("b.jpg"), kWait);
        window->xpButton1->click();
    }

    // The folder itself removed: its pictures leave the list as they go, the shown
    // one stays, and the watch ends without a word.
    void removedFolderEndsTheWatchQuietly()
    {
        makePictures("a.jpg b.jpg");
        ModalCatcher catcher;
        OpenPictureFile(*window, folder->FilePath("a.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(Near(shownColour(), kRed), kWait);
        QVERIFY(QDir(QString::fromStdString(folder->Path())).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(PictureFiles->Count(), 0, kWait);
        QCOMPARE(caption(), QStringLiteral("a.jpg"));
        QVERIFY(Near(shownColour(), kRed));
        window->ToolButton25->click();
        window->ToolButton27->click();
        QCOMPARE(caption(), QStringLiteral("a.jpg"));
        QCOMPARE(catcher.count(), 0);
    }

    // The folder's watch is set after the shown picture has decoded; what changed
    // before (here, before the event loop ever ran) is caught up then.
    void changesBeforeTheWatchAreCaughtUp()
    {
        makePictures("a.jpg b.jpg");
        ModalCatcher catcher;
        OpenPictureFile(*window, folder->FilePath("a.jpg"));
        makePictures("c.jpg");
        QCOMPARE(std::remove(folder->FilePath("b.jpg").c_str()), 0);
        writeInPlace(folder->FilePath("a.jpg"), solid(kBlue));
        QTRY_COMPARE_WITH_TIMEOUT(listedNames(), QStringLiteral("a.jpg c.jpg"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(Near(shownColour(), kBlue), kWait);
        QCOMPARE(counter(), QStringLiteral("1 / 2"));
        QCOMPARE(catcher.count(), 0);
    }

    // A folder and picture unchanged for long: the watch reads nothing again.
    void unchangedFolderIsNotReadAgain()
    {
        makePictures("a.jpg b.jpg");
        makeOld(folder->FilePath("a.jpg"));
        makeOld(folder->Path());
        OpenPictureFile(*window, folder->FilePath("a.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(Near(shownColour(), kRed), kWait);
        const unsigned loads = window->Image1->Picture().Loads();
        // Heard only once the watch is set.
        makePictures("c.jpg");
        QTRY_COMPARE_WITH_TIMEOUT(counter(), QStringLiteral("1 / 3"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(window->NextPicture().State() == DecodingState::Complete, kWait);
        QCOMPARE(window->Image1->Picture().Loads(), loads);
    }

    // More changes than the kernel's queue holds: the folder is listed again and
    // the shown picture read again, and the following goes on.
    void overflowedQueueIsCaughtUp()
    {
        makePictures("a.jpg b.jpg");
        OpenPictureFile(*window, folder->FilePath("a.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(Near(shownColour(), kRed), kWait);
        makePictures("b2.jpg");
        QTRY_COMPARE_WITH_TIMEOUT(counter(), QStringLiteral("1 / 3"), kWait);

        const int flood = recordsToOverflow();
        for (int i = 0; i < flood; ++i)
            folder->Write(QString("x%1.jpg").arg(i, 6, 10, QChar('0')).toStdString(), {});
        // Lost in the overflow: heard only by catching up.
        QCOMPARE(std::remove(folder->FilePath("b.jpg").c_str()), 0);
        writeInPlace(folder->FilePath("a.jpg"), solid(kBlue));
        QTRY_COMPARE_WITH_TIMEOUT(counter(), QString("1 / %1").arg(flood + 2), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(Near(shownColour(), kBlue), kWait);
        QVERIFY(!listedNames().contains("b.jpg "));

        makePictures("0.jpg");
        QTRY_COMPARE_WITH_TIMEOUT(counter(), QString("2 / %1").arg(flood + 3), kWait);
    }

    // Named one by one, the files follow only themselves: their folder's other
    // pictures stay out of the list.
    void commandLineFilesFollowOnlyThemselves()
    {
        makePictures("a.jpg b.jpg c.jpg");
        OpenFromCommandLine(*window, {folder->FilePath("c.jpg"), folder->FilePath("a.jpg")});
        QCOMPARE(counter(), QStringLiteral("1 / 2"));
        QTRY_VERIFY_WITH_TIMEOUT(Near(shownColour(), kRed), kWait);

        makePictures("0.jpg");
        QCOMPARE(std::remove(folder->FilePath("b.jpg").c_str()), 0);
        // Heard after the addition and the removal: the list has stayed as named.
        writeInPlace(folder->FilePath("c.jpg"), solid(kBlue));
        QTRY_VERIFY_WITH_TIMEOUT(Near(shownColour(), kBlue), kWait);
        QCOMPARE(listedNames(), QStringLiteral("c.jpg a.jpg"));
        QCOMPARE(counter(), QStringLiteral("1 / 2"));
    }
};

QTEST_MAIN(FollowFolderTest)
#include "test_follow_folder.moc"
