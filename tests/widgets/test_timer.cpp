// The slideshow timer: re-arming on new values only, no ticks at interval 0 or
// while disabled, the longest wait for huge intervals, and skipped ticks while a
// modal window is open. Timings are checked as orderings against marks set on
// other timers, which hold however late the event loop runs.
#include "platform/controls/t_timer.h"

#include <QDialog>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <climits>

namespace {

// Records, in order, the ticks of a timer and the marks the test sets.
class Journal {
public:
    void Attach(TTimer& timer, const QString& name)
    {
        timer.OnTimer = [this, name] { Note(name); };
    }
    void Note(const QString& entry)
    {
        entries_ << entry;
    }
    void MarkAt(int milliseconds, const QString& entry)
    {
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, [this, entry] { Note(entry); });
    }
    bool WaitFor(const QString& entry, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return entries_.contains(entry); }, timeoutMs);
    }
    const QStringList& Entries() const { return entries_; }
    int Count(const QString& entry) const { return entries_.count(entry); }

private:
    QStringList entries_;
};

}  // namespace

class TestTimer : public QObject {
    Q_OBJECT

private slots:
    void defaults()
    {
        TTimer timer;
        QCOMPARE(timer.Enabled(), true);
        QCOMPARE(timer.Interval(), 1000u);
    }

    void firstTickOneIntervalAfterEnabling()
    {
        Journal journal;
        TTimer timer;
        timer.SetEnabled(false);
        journal.Attach(timer, "tick");
        timer.SetInterval(100);
        // Set just before enabling, a little short of one interval.
        journal.MarkAt(90, "mark");
        timer.SetEnabled(true);
        QVERIFY(journal.WaitFor("tick"));
        QCOMPARE(journal.Entries().mid(0, 2), QStringList({"mark", "tick"}));
    }

    void writingTheSameValueDoesNotRestart_data()
    {
        QTest::addColumn<bool>("writeInterval");
        QTest::newRow("Interval") << true;
        QTest::newRow("Enabled") << false;
    }
    void writingTheSameValueDoesNotRestart()
    {
        QFETCH(bool, writeInterval);
        Journal journal;
        TTimer timer;
        timer.SetEnabled(false);
        journal.Attach(timer, "tick");
        timer.SetInterval(400);
        timer.SetEnabled(true);
        // A restart at 200 ms would move the tick from 400 to 600 ms, after the mark.
        QTimer::singleShot(200, Qt::PreciseTimer, [&] {
            if (writeInterval)
                timer.SetInterval(400);
            else
                timer.SetEnabled(true);
        });
        journal.MarkAt(500, "mark");
        QVERIFY(journal.WaitFor("tick"));
        QVERIFY(journal.WaitFor("mark"));
        QCOMPARE(journal.Entries().mid(0, 2), QStringList({"tick", "mark"}));
    }

    void newIntervalRestartsTheWait()
    {
        Journal journal;
        TTimer timer;
        timer.SetEnabled(false);
        journal.Attach(timer, "tick");
        timer.SetInterval(400);
        timer.SetEnabled(true);
        // The old wait would end at 400 ms; the new one runs from 200 to 500 ms.
        QTimer::singleShot(200, Qt::PreciseTimer, [&] {
            journal.Note("changed");
            timer.SetInterval(300);
        });
        journal.MarkAt(450, "mark");
        QVERIFY(journal.WaitFor("tick"));
        QCOMPARE(journal.Entries().mid(0, 3), QStringList({"changed", "mark", "tick"}));
    }

    void disablingStopsTheTicks()
    {
        Journal journal;
        TTimer timer;
        journal.Attach(timer, "tick");
        timer.SetInterval(50);
        QVERIFY(journal.WaitFor("tick"));
        timer.SetEnabled(false);
        const int ticks = journal.Count("tick");
        // Ticks still armed would come before a mark six intervals on.
        journal.MarkAt(300, "mark");
        QVERIFY(journal.WaitFor("mark"));
        QCOMPARE(journal.Count("tick"), ticks);
    }

    void noTicks_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<uint>("interval");
        QTest::newRow("interval 0") << true << 0u;
        QTest::newRow("disabled") << false << 50u;
        QTest::newRow("largest interval") << true << 0xFFFFFFFFu;
        QTest::newRow("just past the int range") << true << 0x80000000u;
    }
    void noTicks()
    {
        QFETCH(bool, enabled);
        QFETCH(uint, interval);
        Journal journal;
        TTimer timer;
        timer.SetEnabled(false);
        journal.Attach(timer, "tick");
        // Start from a running 50 ms timer, so a wrong re-arm would show.
        timer.SetInterval(50);
        timer.SetEnabled(true);
        timer.SetInterval(interval);
        timer.SetEnabled(enabled);
        journal.MarkAt(300, "mark");
        QVERIFY(journal.WaitFor("mark"));
        QCOMPARE(journal.Count("tick"), 0);
    }

    void hugeIntervalWaitsAsLongAsPossible()
    {
        TTimer timer;
        timer.OnTimer = [] {};
        timer.SetInterval(0xFFFFFFFFu);
        auto* wait = timer.findChild<QTimer*>();
        QVERIFY(wait);
        QVERIFY(wait->isActive());
        QCOMPARE(wait->interval(), INT_MAX);
    }

    void lateTicksDoNotPileUp()
    {
        Journal journal;
        TTimer timer;
        journal.Attach(timer, "tick");
        timer.SetInterval(20);
        // Ten intervals pass while the thread is busy (the busy thread is what is
        // tested, not a wait for something to happen).
        QThread::msleep(200);
        QCoreApplication::processEvents();
        QCOMPARE(journal.Count("tick"), 1);
    }

    void ticksAreSkippedWhileAModalWindowIsOpen()
    {
        Journal journal;
        TTimer timer;
        journal.Attach(timer, "tick");
        timer.SetInterval(30);
        QVERIFY(journal.WaitFor("tick"));

        QDialog dialog;
        int ticksWhileOpen = -1;
        QTimer::singleShot(300, &dialog, [&] {
            ticksWhileOpen = journal.Count("tick");
            dialog.accept();
        });
        const int ticksBefore = journal.Count("tick");
        dialog.exec();
        QCOMPARE(ticksWhileOpen, ticksBefore);

        // The show goes on once the window is closed.
        QTRY_VERIFY(journal.Count("tick") > ticksBefore);
        QVERIFY(timer.Enabled());
    }
};

QTEST_MAIN(TestTimer)
#include "test_timer.moc"
