#include "platform/controls/t_timer.h"

#include <QApplication>

#include <algorithm>
#include <climits>

TTimer::TTimer(QObject* parent)
    : QObject(parent)
    , timer_(this)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TTimer::Tick);
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Rearm();
}

void TTimer::SetInterval(uint32_t milliseconds)
{
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    Rearm();
}

void TTimer::Rearm()
{
    // QTimer::setInterval restarts a running timer in some Qt versions and not
    // in others, so stop and start explicitly.
    timer_.stop();
    waiting_ = false;
    // A QTimer with interval 0 would fire at every pass of the event loop.
    if (!enabled_ || interval_ == 0 || !OnTimer)
        return;
    timer_.start(static_cast<int>(std::min<uint32_t>(interval_, INT_MAX)));
}

void TTimer::Tick()
{
    // Behind a modal window (an error report among them) a tick could only
    // stack up another report; the schedule itself runs on.
    if (QApplication::activeModalWidget() || !OnTimer)
        return;
    if (TickMustWait && TickMustWait()) {
        waiting_ = true;
        return;
    }
    waiting_ = false;
    OnTimer();
}

void TTimer::RetryWaitingTick()
{
    if (!waiting_ || QApplication::activeModalWidget() || !OnTimer || (TickMustWait && TickMustWait()))
        return;
    // The moment has come: what waited for it stays a whole delay, as every
    // picture of a show does.
    Rearm();
}
