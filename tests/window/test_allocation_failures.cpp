// Every allocation the program makes for a picture may fail: each scenario is run
// once counting its allocations (K), then once for every N in 1..K with the N-th
// failing. Each run ends as the scenario without failure ends, or in the "Out of
// memory." report with the window as it was before (or, for a picture whose
// decoding failed once shown, showing it with that report), or in a skipped
// preparation; never a crash, a leak (the sanitizer build), a window that stops
// settling or a half-changed one. After each run the window does it again, whole.
#include "app/error_report.h"
#include "app/main_window.h"
#include "app/window_commands.h"
#include "browse/open_picture_file.h"
#include "browse/picture_preparer.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_timer.h"
#include "platform/decoding/background_work.h"
#include "platform/dialog/fitted_picture_view.h"
#include "platform/picture/jpeg_image.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/failing_allocations/failing_allocations.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/modal_catcher.h"
#include "tests/support/posted_events.h"
#include "view/command_table.h"
#include "view/full_screen_view.h"
#include "view/view_modes.h"

#include <QtTest>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(WindowView)

namespace {

// What the user sees of the window.
struct Look {
    QString caption;
    QString counter;
    bool fullScreen = false;
    WindowView view = WindowView::ActualSize;
    bool turned = false;
    QImage picture;  // the pixels of the view the user looks at

    bool operator==(const Look&) const = default;
};

QString Describe(const Look& look)
{
    return QStringLiteral("%1 | %2 | view %3%4%5")
        .arg(look.caption, look.counter)
        .arg(int(look.view))
        .arg(look.fullScreen ? QStringLiteral(" | full screen") : QString())
        .arg(look.turned ? QStringLiteral(" | turned") : QString());
}

}  // namespace

class AllocationFailuresTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<TempDir> folder;
    // Three small pictures, each of other colours, tagged as turned by the camera.
    std::vector<std::string> paths;
    // A picture larger than the window, alone in its folder: the views scale it.
    std::unique_ptr<TempDir> largeFolder;
    std::string large;

    ViewModes& views() { return *window->Views; }
    const TJPEGImage* shown() const { return window->Image1->Picture().Jpeg(); }

    // The view the user looks at.
    QWidget& seen()
    {
        return views().IsFullScreen() ? static_cast<QWidget&>(*views().FullScreenView())
                                      : static_cast<QWidget&>(*window->Image1);
    }

    Look look()
    {
        return {window->windowTitle(), window->Edit2->text(), views().IsFullScreen(), views().View(),
                views().TurnsAsCamera(), seen().grab().toImage()};
    }

    // The shown picture decoded and the next one prepared or let go. Waits on
    // conditions alone, so that it allocates nothing while allocations are counted.
    bool decoded()
    {
        const auto busy = [this] {
            const DecodingState prepared = window->NextPicture().State();
            return prepared == DecodingState::Loading || prepared == DecodingState::Decoding;
        };
        return QTest::qWaitFor([&] { return (!shown() || shown()->IsDecoded()) && !busy(); }, 30000);
    }

    // Nothing more under way: the shown picture drawn as it stays, and all news
    // taken. Not while allocations are counted: making the drawn picture is the
    // program's work, which a check must not do.
    bool settled()
    {
        return decoded() && QTest::qWaitFor([this] { return views().IsSettled(); }, 30000) && HandlePostedEvents();
    }

    void run(Command command) { RunGuarded([this, command] { RunCommand(*window, command); }); }

    // The window showing the picture at path as it was opened, in the view given,
    // in the window and not turned, with `prepared` made ready (none: nothing is).
    void show(const std::string& path, WindowView view, const std::string& prepared = {})
    {
        if (views().IsFullScreen())
            run(Command::LeaveFullScreen);
        if (views().TurnsAsCamera())
            run(Command::TurnAsCamera);
        views().SetView(view);
        RunGuarded([this, &path] { OpenPictureFile(*window, path); });
        QVERIFY(settled());
        QVERIFY(QTest::qWaitFor([this, &prepared] {
            return window->NextPicture().PreparedPath() == prepared
                   && (prepared.empty() || window->NextPicture().State() == DecodingState::Complete);
        }));
    }

    void showFirst() { show(paths[0], WindowView::ActualSize, paths[1]); }

    // The reports an action gave, with the failAt-th allocation failing (0: none),
    // once all it started has ended; and how many allocations it made.
    std::pair<QStringList, long> reportsOf(const std::function<void()>& action, long failAt)
    {
        ModalCatcher catcher;
        ArmAllocations(failAt);
        action();
        // Drawn while counted too: the views make their scaled and turned pictures
        // as they paint.
        const bool ended = decoded() && !seen().grab().isNull() && decoded();
        const long count = DisarmAllocations();
        if (!ended || !settled())
            QTest::qFail(qPrintable(QStringLiteral("the window did not settle (allocation %1)").arg(failAt)), __FILE__,
                         __LINE__);
        QStringList reports;
        for (int i = 0; i < catcher.count(); ++i)
            reports << catcher.at(i).text;
        return {reports, count};
    }

    // Runs the action with every allocation counted, then with each one failing in
    // turn, from the same start each time; prints how many there were.
    void failEachAllocation(const std::function<void()>& start, const std::function<void()>& action)
    {
        start();
        const Look before = look();
        const auto [clean, count] = reportsOf(action, 0);
        QCOMPARE(clean, QStringList());
        const Look after = look();
        QVERIFY(!(after == before));
        QVERIFY(count > 0);
        const char* scenario = QTest::currentDataTag() ? QTest::currentDataTag() : QTest::currentTestFunction();
        qInfo("%s: %ld failure points, all run", scenario, count);

        for (long n = 1; n <= count; ++n) {
            start();
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(look(), before);
            const QStringList reports = reportsOf(action, n).first;
            const Look now = look();
            const QString where = QStringLiteral("allocation %1 of %2: %3, reports %4")
                                      .arg(n)
                                      .arg(count)
                                      .arg(Describe(now), reports.join(QStringLiteral(", ")));
            if (reports.isEmpty()) {
                QVERIFY2(now == after, qPrintable(where));
            } else {
                QVERIFY2(reports == QStringList{QStringLiteral("Out of memory.")}, qPrintable(where));
                // The window as it was; or the command done whole, a drawing that failed
                // drawn again; or, when the new picture failed to decode once shown, the
                // window moved on to it as a decoding error leaves it.
                const bool failedOnceShown = shown() && shown()->DecodeFailure() == "Out of memory"
                                             && now.caption == after.caption && now.counter == after.counter
                                             && now.fullScreen == after.fullScreen && now.view == after.view
                                             && now.turned == after.turned;
                QVERIFY2(now == before || now == after || failedOnceShown, qPrintable(where));
            }
        }
        // And whole again, without failure.
        start();
        QCOMPARE(reportsOf(action, 0).first, QStringList());
        QCOMPARE(look(), after);
    }

private slots:
    void initTestCase()
    {
        folder = std::make_unique<TempDir>();
        const Bytes turned = ExifApp1({.orientation = 6});
        const JpegColors colours[] = {JpegColors::Rgb, JpegColors::RgbQuadrants, JpegColors::Grayscale};
        for (int i = 0; i < 3; ++i) {
            paths.push_back(folder->Write(QStringLiteral("p%1.jpg").arg(i + 1).toStdString(),
                                          MakeJpeg({.width = 64, .height = 48, .colors = colours[i], .app1 = turned})));
        }
        largeFolder = std::make_unique<TempDir>();
        large = largeFolder->Write("large.jpg", MakeJpeg({.width = 800, .height = 600, .app1 = turned}));
        window = std::make_unique<TfrmMain>();
        frmMain = window.get();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanupTestCase()
    {
        frmMain = nullptr;
        window.reset();
        QTRY_COMPARE(BackgroundThreadCount(), 0);
        folder.reset();
        largeFolder.reset();
    }

    void windowCommands_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<WindowView>("startView");
        QTest::addColumn<bool>("largePicture");
        QTest::newRow("prepared step") << Command::Next << WindowView::ActualSize << false;
        QTest::newRow("zoom in") << Command::ZoomIn << WindowView::FitToWindow << true;
        QTest::newRow("fit") << Command::FitToWindow << WindowView::ActualSize << true;
        QTest::newRow("full screen") << Command::FullScreen << WindowView::ActualSize << false;
        QTest::newRow("turn") << Command::TurnAsCamera << WindowView::FitToWindow << true;
    }

    void windowCommands()
    {
        QFETCH(Command, command);
        QFETCH(WindowView, startView);
        QFETCH(bool, largePicture);
        const auto start = [&] {
            if (largePicture)
                show(large, startView);
            else
                show(paths[0], startView, paths[1]);
        };
        failEachAllocation(start, [this, command] { run(command); });
    }

    void open()
    {
        failEachAllocation([this] { showFirst(); },
                           [this] { RunGuarded([this] { OpenPictureFile(*window, paths[2]); }); });
    }

    // Back from the last picture: nothing prepared that way.
    void step()
    {
        failEachAllocation([this] { show(paths[2], WindowView::ActualSize); }, [this] { run(Command::Previous); });
    }

    void slideshowTick()
    {
        failEachAllocation([this] { showFirst(); }, [this] { window->Timer1->OnTimer(); });
    }

    // The open dialog's preview of a picture: shown, or nothing when it failed.
    void dialogPreview()
    {
        FittedPictureView view;
        view.resize(200, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // How many allocations showing path made, the failAt-th failing (0: none); -1
        // when the preview did not end.
        const auto preview = [&view](const QString& path, long failAt) {
            ArmAllocations(failAt);
            view.ShowFile(path);
            const bool ended = QTest::qWaitFor([&] { return !view.IsLoading(); }, 30000);
            const long count = DisarmAllocations();
            return ended && HandlePostedEvents() ? count : -1;
        };
        const QString path = QString::fromStdString(paths[0]);
        const long count = preview(path, 0);
        QCOMPARE(view.PictureSize(), QSize(64, 48));
        QVERIFY(count > 0);
        const QImage whole = view.Picture();
        qInfo("dialog preview: %ld failure points, all run", count);
        for (long n = 1; n <= count; ++n) {
            QVERIFY(preview(QString(), 0) >= 0);
            QVERIFY2(preview(path, n) >= 0, qPrintable(QStringLiteral("allocation %1 of %2").arg(n).arg(count)));
            if (!view.PictureSize().isEmpty())
                QCOMPARE(view.Picture(), whole);
            QVERIFY(preview(QString(), 0) >= 0);
            QVERIFY(preview(path, 0) >= 0);
            QCOMPARE(view.Picture(), whole);
        }
    }
};

QTEST_MAIN(AllocationFailuresTest)
#include "test_allocation_failures.moc"
