#pragma once
// A periodic timer with the slideshow's rules: writing a property's current
// value changes nothing, a new value restarts the wait, an interval of 0 gives
// no ticks, and ticks that fall due while a modal window is open are skipped.
// A tick may also be made to wait for its moment (see TickMustWait).
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent = nullptr);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t milliseconds);

    // Called on each tick. It must not throw: it runs inside Qt's event loop, so
    // whoever sets it wraps it in the program's error report. Assign it before
    // the Enabled or Interval write that is to start the ticks.
    std::function<void()> OnTimer;

    // Asked when a tick falls due; while it says yes the tick waits (one at most:
    // ticks falling due meanwhile ask again and are that same tick). A
    // RetryWaitingTick that finds the answer no starts the whole delay again from
    // that moment, the waiting tick becoming the one at its end; a later tick that
    // finds it no runs at once. Stopping, or any write that re-arms the timer,
    // drops a waiting tick. None: no tick ever waits.
    std::function<bool()> TickMustWait;
    // Ends the wait if it need wait no longer (and no modal window is open): the
    // tick comes one whole delay from now.
    void RetryWaitingTick();
    bool HasWaitingTick() const { return waiting_; }

private:
    void Rearm();
    void Tick();

    QTimer timer_;
    bool waiting_ = false;
    bool enabled_ = true;
    uint32_t interval_ = 1000;
};
