// A repeating timer whose ticks arrive on the GUI thread, with the rules the check utility's
// timers follow: an interval of 0 (or less) never runs, starting a running timer restarts its
// countdown, and changing the interval of a running timer restarts it with the new one.
//
// Intervals are 64-bit milliseconds, so that the longest check interval the minutes field admits
// (99999 minutes) is kept exactly instead of wrapping in a 32-bit count.
#pragma once

#include <QTimer>

#include <cstdint>
#include <functional>

namespace platform {

class TSimpleTimer {
public:
    explicit TSimpleTimer(std::int64_t intervalMs = 1000, std::function<void()> onTimer = {});
    TSimpleTimer(const TSimpleTimer&) = delete;
    TSimpleTimer& operator=(const TSimpleTimer&) = delete;

    /// Run at every tick; the timer is already counting down to the next one, so the handler
    /// may stop or restart it.
    std::function<void()> OnTimer;

    std::int64_t Interval() const { return interval_; }
    void setInterval(std::int64_t ms);

    bool Enabled() const { return enabled_; }
    void Start();
    void Stop();

    /// Milliseconds until the next tick, or -1 when the timer is stopped.
    std::int64_t remainingTime() const;

private:
    void armNextStretch();
    void stretchElapsed();

    QTimer timer_;
    std::int64_t interval_;
    std::int64_t remaining_ = 0; // of the interval, after the stretch now running
    bool enabled_ = false;
};

} // namespace platform
