#pragma once
// A periodic timer with the slideshow's rules: writing a property's current
// value changes nothing, a new value restarts the wait, an interval of 0 gives
// no ticks, and ticks that fall due while a modal window is open are skipped.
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

private:
    void Rearm();
    void Tick();

    QTimer timer_;
    bool enabled_ = true;
    uint32_t interval_ = 1000;
};
