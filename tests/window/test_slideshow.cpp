// The slideshow as the user drives it: refusal, start and stop, the tick's wrap,
// the delay from the spin box, and failing ticks.
#include "app/main_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/picture_list.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/controls/t_timer.h"
#include "platform/controls/t_tool_bar.h"
#include "platform/controls/t_xp_button.h"
#include "tests/support/decoding_count.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/open_dialog_driver.h"
#include "view/view_modes.h"

#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

// Tests either call the timer's handler themselves through tick(), or start the show and let the
// timer run at a short interval. The list and the position are the globals PictureFiles and
// PictureIndex; the position counts from 1, and 0 means the picture is not in the list.
class SlideshowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<TempDir> folder;

    void open(const std::string& path)
    {
        // The driver has to exist before the click that brings up the dialog. An empty path makes
        // it cancel.
        OpenDialogDriver driver(path);
        window->ToolButton1->click();
        // The closed dialog leaves the main window to be activated again.
        window->activateWindow();
        // Tests that type or check the focus need the main window active again once the dialog has
        // closed.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // Opens the first of n pictures and returns the list in its order.
    std::vector<std::string> openFolderOf(int n)
    {
        for (int i = 1; i <= n; ++i)
            folder->Write(QString("s%1.jpg").arg(i).toStdString(), MakeJpeg({.width = 8 * i, .height = 8}));
        open(folder->FilePath("s1.jpg"));
        std::vector<std::string> paths;
        // Read back from the list, since its order is what the ticks follow and need not be the
        // order of writing. Strings counts from 0, so entry 1 is paths[0].
        for (int i = 0; i < PictureFiles->Count(); ++i)
            paths.push_back(PictureFiles->Strings(i));
        return paths;
    }

    // One tick as the timer delivers it; returns the reports it raised.
    QStringList tick()
    {
        // Set up before the tick, because a modal report would otherwise hold the call until
        // someone closed it.
        ModalCatcher catcher;
        // Calling the handler directly works with the timer stopped, and skips the wait for the
        // shown picture to be on the screen.
        window->Timer1->OnTimer();
        QStringList reports;
        for (int i = 0; i < catcher.count(); ++i)
            reports << catcher.at(i).text;
        return reports;
    }

    QString shownName() const { return window->windowTitle(); }

    // Four pictures of one colour each, the second a large progressive one that takes
    // far longer to decode than the shortest delay; opens the first.
    std::map<std::string, QRgb> openSolidColours()
    {
        // Each pair of colours differs by far more than the 12 allowed in wrongColourOnScreen, so
        // one picture cannot pass for another.
        const QRgb colours[] = {qRgb(220, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 220), qRgb(230, 220, 40)};
        std::map<std::string, QRgb> colourOf;
        for (int i = 0; i < 4; ++i) {
            // The second picture has 3000 * 2000 = 6,000,000 pixels against 120,000 in the others,
            // 50 times as many.
            const bool slow = i == 1;
            const JpegRecipe recipe{.width = slow ? 3000 : 400, .height = slow ? 2000 : 300,
                                    .colors = JpegColors::Solid, .progressive = slow, .solid = colours[i]};
            // The key is the path as Write returns it, and it must match the list's own strings:
            // the lookup by at() throws for a path it does not hold.
            colourOf[folder->Write(QString("c%1.jpg").arg(i + 1).toStdString(), MakeJpeg(recipe))] = colours[i];
        }
        open(folder->FilePath("c1.jpg"));
        return colourOf;
    }

    // What the screen shows at a point of Image1: the window's pixels as last flushed.
    QRgb onScreen(QPoint inImage) const
    {
        const QPoint at = window->Image1->mapTo(window.get(), inImage);
        // Taken from the screen and not with the widget's grab(), which would paint the widget
        // afresh and so hide a picture that had not been painted yet.
        return window->screen()->grabWindow(window->winId(), at.x(), at.y(), 1, 1).toImage().pixel(0, 0);
    }

    // Empty when the screen shows `colour` over the visible part of Image1 (its
    // middle and its far corner), otherwise what it shows instead.
    QString wrongColourOnScreen(QRgb colour) const
    {
        // At actual size the large picture reaches beyond the window, so the points are taken from
        // the part that can be seen.
        const QRect visible = window->Image1->visibleRegion().boundingRect();
        if (visible.isEmpty())
            return QStringLiteral("no picture area");
        for (const QPoint at : {visible.center(), visible.bottomRight() - QPoint(3, 3)}) {
            const QRgb shown = onScreen(at);
            // JPEG does not keep colours exactly, so each channel may be off by 12: a red of 220
            // passes from 208 to 232.
            if (std::abs(qRed(shown) - qRed(colour)) > 12 || std::abs(qGreen(shown) - qGreen(colour)) > 12
                || std::abs(qBlue(shown) - qBlue(colour)) > 12)
                return QString::asprintf("#%06x at (%d, %d) instead of #%06x", shown & 0xFFFFFF, at.x(), at.y(),
                                         colour & 0xFFFFFF);
        }
        return QString();
    }

private slots:
    void init()
    {
        folder = std::make_unique<TempDir>();
        window = std::make_unique<TfrmMain>();
        frmMain = window.get();
        window->show();
        // Exposed is not enough here: the keyboard tests need the window to be active.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        // Cleared before the window is destroyed, so that the global never points to a window that
        // is gone.
        frmMain = nullptr;
        window.reset();
        folder.reset();
    }

    void refusedBeforeAPictureWasLoaded()
    {
        for (const std::string& attempt : {std::string(), folder->Write("bad.jpg", BytesOf("text"))}) {
            open(attempt);  // cancelled, then failed
            // Made after the open, so the count covers the slideshow button's refusal alone and
            // not the report of the failed file.
            ModalCatcher catcher;
            window->xpButton1->click();
            QCOMPARE(catcher.count(), 1);
            QCOMPARE(catcher.at(0).title, QStringLiteral("Error"));
            QCOMPARE(catcher.at(0).text, QStringLiteral("You must load an image first"));
            QCOMPARE(catcher.at(0).icon, QMessageBox::Critical);
            QVERIFY(!window->Timer1->Enabled());
            QCOMPARE(window->xpButton1->Caption(), QStringLiteral("Start Slideshow"));
        }
    }

    void startAndStop()
    {
        openFolderOf(2);
        const int position = PictureIndex;
        window->xpButton1->click();
        QVERIFY(window->Timer1->Enabled());
        QCOMPARE(window->xpButton1->Caption(), QStringLiteral("Stop Slideshow"));
        QCOMPARE(PictureIndex, position);  // the toggle shows nothing
        window->xpButton1->click();
        QVERIFY(!window->Timer1->Enabled());
        QCOMPARE(window->xpButton1->Caption(), QStringLiteral("Start Slideshow"));
    }

    void ticksWrapAndAFullPassReturnsToTheStart()
    {
        const std::vector<std::string> paths = openFolderOf(3);
        // Setting the position shows nothing by itself; it makes the next tick start from the last
        // entry and wrap to 1.
        PictureIndex = 3;
        QCOMPARE(tick(), QStringList());
        QCOMPARE(PictureIndex, 1);
        QCOMPARE(window->Edit2->text(), QStringLiteral("1 / 3"));
        QCOMPARE(shownName().toStdString(), SplitPath(paths[0]).fileName);
        // Three ticks over three entries go 1, 2, 3 and back to 1.
        for (int i = 0; i < 3; ++i)
            tick();
        QCOMPARE(PictureIndex, 1);
        QCOMPARE(window->Edit2->text(), QStringLiteral("1 / 3"));
    }

    void oneEntryListReadsTheFileAnew()
    {
        openFolderOf(1);
        // Painted before counting starts, so that the decode of the opening itself is not counted.
        window->Image1->grab();
        const DecodingCount decodes(window->Image1->Picture());
        // From entry 1 of 1 each tick wraps to 1 again and still opens the file, so the count
        // grows by one a tick.
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(tick(), QStringList());
            window->Image1->grab();
            QCOMPARE(decodes(), i);
            QCOMPARE(window->Edit2->text(), QStringLiteral("1 / 1"));
        }
    }

    void pictureNotInTheListStartsAtEntryOne()
    {
        openFolderOf(2);
        // A name that begins with a dot is left out of the list, so the picture is shown with
        // position 0 and the next step leads to entry 1.
        open(folder->Write(".other.jpg", MakeJpeg({})));
        QCOMPARE(PictureIndex, 0);
        tick();
        QCOMPARE(PictureIndex, 1);
    }

    void tickOnAnEmptyListDoesNothing()
    {
        open(folder->Write(".lonely.jpg", MakeJpeg({})));
        QCOMPARE(window->Edit2->text(), QStringLiteral("0 / 0"));
        QCOMPARE(tick(), QStringList());
        QCOMPARE(PictureIndex, 0);
        QCOMPARE(window->Edit2->text(), QStringLiteral("0 / 0"));
    }

    void failingTickIsReportedOnceAndTheShowGoesOn()
    {
        const std::vector<std::string> paths = openFolderOf(3);
        PictureIndex = 1;
        window->xpButton1->click();
        // No events are handled between the removal and the tick, so the entry is still in the
        // list when the tick reaches it.
        std::remove(paths[1].c_str());
        const QStringList reports = tick();
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports.first().startsWith("Cannot open file"));
        // The position moves on although the file could not be shown. If it stayed at 1, the next
        // tick would run into the same missing file again.
        QCOMPARE(PictureIndex, 2);
        QVERIFY(window->Timer1->Enabled());
        QCOMPARE(tick(), QStringList());
        QCOMPARE(PictureIndex, 3);
        QCOMPARE(window->Edit2->text(), QStringLiteral("3 / 3"));
    }

    void firstTickComesOneDelayAfterTheStart()
    {
        openFolderOf(2);
        window->Timer1->SetInterval(150);
        const int start = PictureIndex;
        // A mark set just before the start, a little short of one delay, comes
        // before the first tick.
        bool marked = false;
        // A precise timer is needed because a coarse one may be off by 5 percent, here 7 ms, which
        // would bring the mark too close to the tick at 150.
        QTimer::singleShot(140, Qt::PreciseTimer, this, [&] {
            marked = true;
            QCOMPARE(PictureIndex, start);
        });
        window->xpButton1->click();
        QTRY_VERIFY_WITH_TIMEOUT(PictureIndex != start, 5000);
        // A tick delivered right at the start would have changed the position before the mark was
        // set.
        QVERIFY(marked);
        window->xpButton1->click();
    }

    void stepsWhileRunningKeepTheTimer()
    {
        openFolderOf(3);
        window->xpButton1->click();
        window->ToolButton25->click();
        QVERIFY(window->Timer1->Enabled());
        QCOMPARE(window->xpButton1->Caption(), QStringLiteral("Stop Slideshow"));
        const int position = PictureIndex;
        tick();
        QCOMPARE(PictureIndex, position == 3 ? 1 : position + 1);
    }

    void everyPictureIsOnScreenBeforeTheNextTick_data()
    {
        QTest::addColumn<bool>("fit");
        QTest::newRow("actual size") << false;
        QTest::newRow("fit to window") << true;
    }

    // At the shortest delay every picture decodes for longer than the delay: each
    // tick waits until the picture it steps away from is on the screen, whole, under
    // its own caption and counter.
    void everyPictureIsOnScreenBeforeTheNextTick()
    {
        QFETCH(bool, fit);
        const std::map<std::string, QRgb> colourOf = openSolidColours();
        window->Views->SetView(fit ? WindowView::FitToWindow : WindowView::ActualSize);
        // Faults are gathered and checked at the end, because a failing check inside the handler
        // would leave just the handler and not the test.
        QStringList faults;
        int ticks = 0;
        // The window's own handler, kept so that the check can run first and then hand the tick
        // on. It hides the method tick() in this test.
        const std::function<void()> tick = window->Timer1->OnTimer;
        window->Timer1->OnTimer = [&] {
            // The check comes before the step, so the position still names the picture being left.
            const std::string shown = PictureFiles->Strings(PictureIndex - 1);
            const QString wrong = wrongColourOnScreen(colourOf.at(shown));
            if (!wrong.isEmpty())
                faults << QString("tick %1, leaving %2: %3").arg(ticks).arg(PictureIndex).arg(wrong);
            if (shownName().toStdString() != SplitPath(shown).fileName)
                faults << QString("tick %1: caption %2 over entry %3").arg(ticks).arg(shownName()).arg(PictureIndex);
            ++ticks;
            tick();
        };
        window->Timer1->SetInterval(1);
        window->xpButton1->click();
        // With four entries, nine ticks leave each of them at least twice.
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 9, 30000);  // past the slow picture twice
        window->xpButton1->click();
        // Put back because the replacement refers to local variables that end with this test.
        window->Timer1->OnTimer = tick;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void stoppingDropsAWaitingTick()
    {
        openSolidColours();
        // From entry 1 the first tick leads to the slow picture, whose decoding keeps the
        // following tick waiting.
        PictureIndex = 1;
        window->Timer1->SetInterval(1);
        window->xpButton1->click();
        QTRY_VERIFY_WITH_TIMEOUT(window->Timer1->HasWaitingTick(), 30000);
        const int waitingAt = PictureIndex;
        window->xpButton1->click();
        QVERIFY(!window->Timer1->HasWaitingTick());
        QTRY_VERIFY_WITH_TIMEOUT(window->Image1->ShowsPictureComplete(), 30000);
        // Gives a tick that had survived the stop its chance to run, now that the picture it
        // waited for is complete.
        QCoreApplication::processEvents();
        QCOMPARE(PictureIndex, waitingAt);
    }

    void delayFollowsTheSpinBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<uint>("interval");
        QTest::newRow("5 seconds") << "5" << 5000u;
        QTest::newRow("300 seconds") << "300" << 300000u;
        // The upper bound is not applied while typing: 1000 seconds give 1,000,000 ms until the
        // box is corrected.
        QTest::newRow("above the bound while typing") << "1000" << 1000000u;
        QTest::newRow("zero gives no ticks") << "0" << 0u;
        QTest::newRow("negative gives no ticks") << "-5" << 0u;
        QTest::newRow("lone sign reads as 1") << "-" << 1000u;
    }

    void delayFollowsTheSpinBox()
    {
        QFETCH(QString, typed);
        QFETCH(uint, interval);
        window->SpinEdit1->setFocus();
        // With the old text selected, the first key replaces it instead of adding to it.
        window->SpinEdit1->selectAll();
        QTest::keyClicks(window->SpinEdit1, typed);
        QCOMPARE(window->Timer1->Interval(), interval);
    }

    void emptyTextKeepsTheLastDelay()
    {
        window->SpinEdit1->setFocus();
        window->SpinEdit1->selectAll();
        QTest::keyClicks(window->SpinEdit1, "7");
        QTest::keyClick(window->SpinEdit1, Qt::Key_Backspace);
        QCOMPARE(window->SpinEdit1->text(), QString());
        // Typing 7 set 7 * 1000 ms, and an empty box has no number to replace that with.
        QCOMPARE(window->Timer1->Interval(), 7000u);
        window->xpButton1->setFocus();  // leaving the box does not fill it in
        QCOMPARE(window->SpinEdit1->text(), QString());
        QCOMPARE(window->Timer1->Interval(), 7000u);
    }

    void pressingTheSlideshowButtonRewritesTheDelayFirst()
    {
        openFolderOf(2);
        window->SpinEdit1->setFocus();
        window->SpinEdit1->selectAll();
        QTest::keyClicks(window->SpinEdit1, "1000");
        // Press and release are sent apart, because the press alone takes the focus and cuts 1000
        // down to 300, while the show starts on release.
        QTest::mousePress(window->xpButton1, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), window->xpButton1);
        QCOMPARE(window->SpinEdit1->text(), QStringLiteral("300"));
        QCOMPARE(window->Timer1->Interval(), 300000u);
        QVERIFY(!window->Timer1->Enabled());
        QTest::mouseRelease(window->xpButton1, Qt::LeftButton);
        QVERIFY(window->Timer1->Enabled());
    }

    void otherMouseButtonsOnTheSlideshowButtonLeaveTheDelayAlone_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }

    void otherMouseButtonsOnTheSlideshowButtonLeaveTheDelayAlone()
    {
        QFETCH(Qt::MouseButton, button);
        openFolderOf(2);
        window->SpinEdit1->setFocus();
        window->SpinEdit1->selectAll();
        QTest::keyClicks(window->SpinEdit1, "1000");
        // These buttons do not take the focus from the box, so the typed 1000 is not cut to the
        // bound.
        QTest::mouseClick(window->xpButton1, button);
        QCOMPARE(QApplication::focusWidget(), window->SpinEdit1);
        QCOMPARE(window->SpinEdit1->text(), QStringLiteral("1000"));
        QCOMPARE(window->Timer1->Interval(), 1000000u);
        QVERIFY(!window->Timer1->Enabled());
        QCOMPARE(window->xpButton1->Caption(), QStringLiteral("Start Slideshow"));
    }

    void upAndDownKeysChangeTheDelayAtOnce()
    {
        QCOMPARE(QApplication::focusWidget(), window->SpinEdit1);
        QTest::keyClick(window->SpinEdit1, Qt::Key_Up);
        QCOMPARE(window->Timer1->Interval(), 2000u);
        QTest::keyClick(window->SpinEdit1, Qt::Key_Down);
        // The box starts at 1 and Up made it 2. The first Down returns to 1, and the second shows
        // that the keys stop there.
        QTest::keyClick(window->SpinEdit1, Qt::Key_Down);
        QCOMPARE(window->SpinEdit1->text(), QStringLiteral("1"));
        QCOMPARE(window->Timer1->Interval(), 1000u);
    }
};

QTEST_MAIN(SlideshowTest)
#include "test_slideshow.moc"
