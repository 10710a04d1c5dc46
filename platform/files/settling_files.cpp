/*
 * Keeps the time each path was last heard of, with one single-shot timer for them all. Settle
 * reports the paths that are due and restarts the timer for the earliest one left.
 */
#include "platform/files/settling_files.h"

#include <algorithm>
#include <vector>

SettlingFiles::SettlingFiles(std::chrono::milliseconds settleTime, QObject* parent)
    : QObject(parent), settleTime_(settleTime)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SettlingFiles::Settle);
}

void SettlingFiles::Heard(const std::string& path)
{
    lastHeard_[path] = std::chrono::steady_clock::now();
    // A running timer already fires no later than this path is due. With 500 ms, heard at 0 and
    // 300: Settle at 500 finds it due at 800 and waits 300 more.
    if (!timer_.isActive())
        timer_.start(settleTime_);
}

void SettlingFiles::Clear()
{
    lastHeard_.clear();
    timer_.stop();
}

void SettlingFiles::Settle()
{
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::string> settled;
    auto nextDue = std::chrono::steady_clock::time_point::max();
    for (auto it = lastHeard_.begin(); it != lastHeard_.end();) {
        const auto due = it->second + settleTime_;
        if (due <= now) {
            settled.push_back(it->first);
            it = lastHeard_.erase(it);
        } else {
            nextDue = std::min(nextDue, due);
            ++it;
        }
    }
    // Rounded up, so the timer is not set short of the due time.
    if (!lastHeard_.empty())
        timer_.start(std::chrono::ceil<std::chrono::milliseconds>(nextDue - now));
    for (const std::string& path : settled)
        if (OnSettled)
            OnSettled(path);
}
