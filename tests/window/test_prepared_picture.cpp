// The next picture made ready once the shown one has decoded: which entry, taking
// it over without a decode, and every change or fault of its file found at the
// display's own steps, as if nothing had been prepared.
#include "app/main_window.h"
#include "browse/open_picture_file.h"
#include "browse/prepare_next.h"
#include "browse/core/picture_list.h"
#include "browse/follow_folder.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_timer.h"
#include "platform/controls/t_tool_bar.h"
#include "platform/controls/t_xp_button.h"
#include "platform/decoding/background_work.h"
#include "platform/picture/jpeg_image.h"
#include "tests/support/decoding_count.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/modal_catcher.h"
#include "tests/support/posted_events.h"
#include "view/view_modes.h"

#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <jerror.h>
#include <sys/stat.h>

namespace {

// The same picture size in another colour scheme, padded after its end marker
// (libjpeg reads no further) to exactly `size` bytes.
Bytes OtherPixelsOfSize(const JpegRecipe& recipe, std::size_t size)
{
    JpegRecipe other = recipe;
    other.colors = JpegColors::RgbQuadrants;
    other.quality = 50;
    Bytes data = MakeJpeg(other);
    if (data.size() > size)
        qFatal("the other picture is larger");
    data.resize(size, 0);
    return data;
}

void SetModified(const std::string& path, const struct timespec& modified)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
    QCOMPARE(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

struct timespec ModifiedOf(const std::string& path)
{
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mtim;
}

// Calls `painted` as each paint of the widget begins.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget& widget, std::function<void()> painted) : painted_(std::move(painted))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted_();
        return false;
    }

private:
    std::function<void()> painted_;
};

}  // namespace

class PreparedPictureTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<TempDir> folder;
    const JpegRecipe recipe{.width = 200, .height = 150};

    PicturePreparer& preparer() { return window->NextPicture(); }
    const TJPEGImage* shown() const { return window->Image1->Picture().Jpeg(); }

    // A folder of n pictures, opened at the entry `position` of its listing; `change`
    // sees the listing before that open.
    std::vector<std::string> openFolder(int n, int position,
                                        const std::function<void(const std::vector<std::string>&)>& change = {})
    {
        for (int i = 1; i <= n; ++i)
            folder->Write(QString("p%1.jpg").arg(i).toStdString(), MakeJpeg({.width = recipe.width + i, .height = recipe.height}));
        OpenPictureFile(*window, folder->FilePath("p1.jpg"));
        std::vector<std::string> listed;
        for (int i = 0; i < PictureFiles->Count(); ++i)
            listed.push_back(PictureFiles->Strings(i));
        if (change)
            change(listed);
        OpenPictureFile(*window, listed[static_cast<std::size_t>(position - 1)]);
        return listed;
    }

    // Two pictures of 1600 x 1200, the first shown; returns the second's path.
    std::string openTwoLarge()
    {
        for (const char* name : {"v1.jpg", "v2.jpg"})
            folder->Write(name, MakeJpeg({.width = 1600, .height = 1200}));
        OpenPictureFile(*window, folder->FilePath("v1.jpg"));
        if (PictureIndex != 1)
            OpenPictureFile(*window, PictureFiles->Strings(0));
        return PictureFiles->Strings(1);
    }

    bool waitUntilPrepared(const std::string& path)
    {
        return QTest::qWaitFor([&] {
            return preparer().PreparedPath() == path && preparer().State() == DecodingState::Complete;
        });
    }

    // The control's pixels against plain libjpeg's decode of the file.
    bool showsPixelsOf(const std::string& path)
    {
        const ReferenceDecode reference = DecodeWithLibjpeg(ReadFileBytes(path), false);
        const QImage painted = window->Image1->grab().toImage().convertToFormat(QImage::Format_RGB888);
        for (const QPoint point : {QPoint(0, 0), QPoint(60, 20), QPoint(150, 120)}) {
            const unsigned char* pixel = reference.pixels.data() + (point.y() * reference.width + point.x()) * 3;
            if (painted.pixel(point) != qRgb(pixel[0], pixel[1], pixel[2]))
                return false;
        }
        return true;
    }

    QStringList clickCatching(QAbstractButton* button, int expectedReports)
    {
        ModalCatcher catcher;
        button->click();
        catcher.waitForCount(expectedReports, 3000);
        // And nothing more: the shown picture's decoding has ended and its news is taken.
        if (!QTest::qWaitFor([&] { return !shown() || shown()->IsDecoded(); }, 30000) || !HandlePostedEvents())
            QTest::qFail("the shown picture's decoding did not end", __FILE__, __LINE__);
        QStringList reports;
        for (int i = 0; i < catcher.count(); ++i)
            reports << catcher.at(i).text;
        return reports;
    }

private slots:
    void init()
    {
        folder = std::make_unique<TempDir>();
        window = std::make_unique<TfrmMain>();
        frmMain = window.get();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        frmMain = nullptr;
        window.reset();
        folder.reset();
        QTRY_COMPARE(BackgroundThreadCount(), 0);
    }

    void entryToPrepare_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<bool>("slideshow");
        QTest::addColumn<int>("entry");
        QTest::newRow("forward") << 2 << 4 << false << false << 3;
        QTest::newRow("forward from no position") << 0 << 4 << false << false << 1;
        QTest::newRow("forward at the end") << 4 << 4 << false << false << 0;
        QTest::newRow("backward") << 2 << 4 << true << false << 1;
        QTest::newRow("backward at the start") << 1 << 4 << true << false << 0;
        QTest::newRow("slideshow wraps") << 4 << 4 << true << true << 1;
        QTest::newRow("slideshow of one") << 1 << 1 << false << true << 1;
        QTest::newRow("empty list") << 0 << 0 << false << true << 0;
    }

    void entryToPrepare()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(bool, backward);
        QFETCH(bool, slideshow);
        QFETCH(int, entry);
        QCOMPARE(EntryToPrepare(index, count, backward ? StepDirection::Backward : StepDirection::Forward, slideshow),
                 entry);
    }

    void preparesInTheDirectionOfTheLastStep()
    {
        const std::vector<std::string> listed = openFolder(3, 1);
        QVERIFY(waitUntilPrepared(listed[1]));

        window->ToolButton25->click();  // onto 2: 3 next
        QVERIFY(waitUntilPrepared(listed[2]));
        window->ToolButton27->click();  // back onto 1: nothing before it
        QTRY_VERIFY(shown()->IsDecoded());
        QVERIFY(HandlePostedEvents());
        QCOMPARE(preparer().PreparedPath(), std::string());

        window->ToolButton25->click();
        window->ToolButton25->click();  // onto 3, the last
        QTRY_VERIFY(shown()->IsDecoded());
        QVERIFY(HandlePostedEvents());
        QCOMPARE(preparer().PreparedPath(), std::string());
        window->Timer1->SetInterval(300000);  // no tick during the test
        window->xpButton1->click();  // the slideshow's next tick wraps to 1
        QVERIFY(waitUntilPrepared(listed[0]));
        window->ToolButton27->click();  // while it runs, the tick's entry: 3
        QVERIFY(waitUntilPrepared(listed[2]));
        window->xpButton1->click();  // stopped: back from 2 is 1
        QVERIFY(waitUntilPrepared(listed[0]));
    }

    // A file with nothing to decode opens no decoding, nor the queue that brings the
    // window a decoding's news: the picture after it is prepared all the same.
    void aFileWithNothingToDecodeStillPreparesTheNext()
    {
        const std::vector<std::string> listed = openFolder(3, 1, [](const std::vector<std::string>& listed) {
            WriteFileBytes(listed[1], Bytes());
        });
        QTRY_VERIFY(shown()->IsDecoded());
        QVERIFY(HandlePostedEvents());
        // Nothing else holds the queue open: not a decoding, not the folder's watch.
        window->ListFollower().StopFollowing();
        StopBackgroundWork();
        window->ToolButton25->click();
        QCOMPARE(PictureIndex, 2);
        QVERIFY(waitUntilPrepared(listed[2]));
    }

    void steppingOntoThePreparedPictureShowsItAtOnce()
    {
        const std::vector<std::string> listed = openFolder(2, 1);
        QVERIFY(waitUntilPrepared(listed[1]));
        const TJPEGImage* prepared = preparer().Prepared();
        const DecodingCount decodes(window->Image1->Picture());

        window->ToolButton25->click();
        QCOMPARE(shown(), prepared);
        QVERIFY(shown()->IsDecoded());  // before any event is handled
        QCOMPARE(decodes(), 0);
        QVERIFY(showsPixelsOf(listed[1]));
        QCOMPARE(preparer().PreparedPath(), std::string());  // nothing after the last entry
    }

    // The next preparation starts after the shown picture's paint: its pixels go to
    // the screen before another thread wants a core.
    void theNextPreparationWaitsForTheShownPicturesPaint()
    {
        const std::vector<std::string> listed = openFolder(3, 1);
        QVERIFY(waitUntilPrepared(listed[1]));
        std::vector<DecodingState> atPaint;
        const PaintWatch watch(*window->Image1, [&] { atPaint.push_back(preparer().State()); });
        window->ToolButton25->click();
        QCOMPARE(preparer().State(), DecodingState::Cancelled);  // nothing under way yet
        QVERIFY(waitUntilPrepared(listed[2]));
        QVERIFY(!atPaint.empty());
        QCOMPARE(atPaint.front(), DecodingState::Cancelled);
    }

    void steppingOntoThePreparedPictureShowsItAtOnceInEveryView_data()
    {
        QTest::addColumn<bool>("fitted");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<int>("scale");  // eighths the 1600 x 1200 pictures decode at
        QTest::newRow("actual size") << false << false << 8;
        QTest::newRow("fitted to the window") << true << false << 3;
        QTest::newRow("full screen") << false << true << 0;  // the screen's: not known here
    }

    // Made ready at the scale the view shows it at, the next picture is taken as it
    // is: drawn at once, decoded and read no more.
    void steppingOntoThePreparedPictureShowsItAtOnceInEveryView()
    {
        QFETCH(bool, fitted);
        QFETCH(bool, fullScreen);
        QFETCH(int, scale);
        window->Views->SetView(fitted ? WindowView::FitToWindow : WindowView::ActualSize);
        window->Views->SetFullScreen(fullScreen);
        const std::string next = openTwoLarge();
        QVERIFY(waitUntilPrepared(next));
        const TJPEGImage* prepared = preparer().Prepared();
        const int wanted = window->Views->DecodeScaleFor(QSize(1600, 1200), 1);
        QCOMPARE(prepared->DecodeScale(), wanted);
        if (scale)
            QCOMPARE(wanted, scale);
        const DecodingCount decodes(window->Image1->Picture());

        window->ToolButton25->click();
        QCOMPARE(shown(), prepared);
        QVERIFY(shown()->IsDecoded());  // before any event is handled
        QCOMPARE(decodes(), 0);
        // Where the view shows it smaller than decoded, its smooth picture came too.
        const TJPEGImage::MadeAhead& ahead = shown()->MadeAheadOfView();
        if (fitted)
            QCOMPARE(ahead.image.size(), window->Views->DrawnSizeFor(QSize(1600, 1200), 1));
        QVERIFY(window->Views->IsSettled());
        QCOMPARE(shown()->Bitmap().size(), QSize(1600 * wanted / 8, 1200 * wanted / 8));
        window->Views->SetFullScreen(false);
    }

    // Prepared in one view, the next picture is made again when the view changes:
    // decoded at the new view's scale, with its smooth picture.
    void aChangeOfViewMakesThePreparedPictureAgain()
    {
        const std::string next = openTwoLarge();
        QVERIFY(waitUntilPrepared(next));
        QCOMPARE(preparer().Prepared()->DecodeScale(), 8);

        window->Views->SetView(WindowView::FitToWindow);
        const int wanted = window->Views->DecodeScaleFor(QSize(1600, 1200), 1);
        QVERIFY(wanted < 8);
        QVERIFY(QTest::qWaitFor([&] {
            return waitUntilPrepared(next) && preparer().Prepared()->DecodeScale() == wanted;
        }));
        const DecodingCount decodes(window->Image1->Picture());
        window->ToolButton25->click();
        QCOMPARE(decodes(), 0);
        QCOMPARE(shown()->MadeAheadOfView().image.size(), window->Views->DrawnSizeFor(QSize(1600, 1200), 1));
        QVERIFY(window->Views->IsSettled());
    }

    void changedFileIsDecodedAfresh_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("rewritten in place, same size, time put back") << "rewrite";
        QTest::newRow("touched") << "touch";
        QTest::newRow("replaced by rename") << "rename";
    }

    void changedFileIsDecodedAfresh()
    {
        QFETCH(QString, change);
        const std::vector<std::string> listed = openFolder(2, 1);
        const std::string& next = listed[1];
        QVERIFY(waitUntilPrepared(next));

        const Bytes old = ReadFileBytes(next);
        const struct timespec modified = ModifiedOf(next);
        if (change == "rewrite") {
            WriteFileBytes(next, OtherPixelsOfSize(recipe, old.size()));
            SetModified(next, modified);
        } else if (change == "touch") {
            SetModified(next, {modified.tv_sec + 1, modified.tv_nsec});
        } else {
            const std::string replacement = folder->Write("replacement.tmp", OtherPixelsOfSize(recipe, old.size()));
            QCOMPARE(std::rename(replacement.c_str(), next.c_str()), 0);
        }

        const DecodingCount decodes(window->Image1->Picture());
        window->ToolButton25->click();
        QCOMPARE(decodes(), 1);
        QVERIFY(shown() != preparer().Prepared());
        QTRY_VERIFY(shown()->IsDecoded());
        QVERIFY(showsPixelsOf(next));
    }

    void faultOfThePreparedFileIsReportedAtItsStep_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("beforePreparing");
        QTest::addColumn<QString>("report");  // %1: the file's path
        QTest::newRow("removed") << "removed" << false << "Cannot open file \"%1\". No such file or directory.";
        QTest::newRow("no longer JPEG") << "text" << false << "JPEG error #53.";
        QTest::newRow("scan data damaged") << "damaged" << false << QString("JPEG error #%1.").arg(JERR_SOI_DUPLICATE);
        QTest::newRow("damaged before preparing") << "damaged" << true << QString("JPEG error #%1.").arg(JERR_SOI_DUPLICATE);
    }

    void faultOfThePreparedFileIsReportedAtItsStep()
    {
        QFETCH(QString, fault);
        QFETCH(bool, beforePreparing);
        QFETCH(QString, report);
        const Bytes damaged = WithMarkerInScanData(MakeJpeg({.width = 160, .height = 160}), 0.5, 0xD8);
        const std::vector<std::string> listed = openFolder(2, 1, [&](const std::vector<std::string>& listed) {
            if (beforePreparing)
                WriteFileBytes(listed[1], damaged);
        });
        const std::string& next = listed[1];
        {
            ModalCatcher quiet;
            QTRY_VERIFY(shown()->IsDecoded());
            QTRY_COMPARE(preparer().PreparedPath(), next);
            QTRY_VERIFY(preparer().State() == DecodingState::Complete || preparer().State() == DecodingState::Failed);
            if (fault == "text")
                WriteFileBytes(next, BytesOf("not a picture"));
            else if (fault != "removed" && !beforePreparing)
                WriteFileBytes(next, damaged);
            QVERIFY(HandlePostedEvents());
            QCOMPARE(quiet.count(), 0);  // nothing before the step
        }
        // Removed just before the step, before the folder's news of it can take it
        // out of the list.
        if (fault == "removed")
            QCOMPARE(std::remove(next.c_str()), 0);
        if (report.contains("%1"))
            report = report.arg(QString::fromStdString(next));
        QCOMPARE(clickCatching(window->ToolButton25, 1), QStringList{report});
    }

    void closingTheWindowWhilePreparingLeavesNoThread()
    {
        const std::vector<std::string> listed = openFolder(2, 1, [](const std::vector<std::string>& listed) {
            WriteFileBytes(listed[1], MakeJpeg({.width = 2400, .height = 1800, .progressive = true}));
        });
        QVERIFY(QTest::qWaitFor([&] { return preparer().State() == DecodingState::Decoding; }));
        frmMain = nullptr;
        window.reset();
        QTRY_COMPARE(BackgroundThreadCount(), 0);
    }
};

QTEST_MAIN(PreparedPictureTest)
#include "test_prepared_picture.moc"
