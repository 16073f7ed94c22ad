/*
 * Builds a repeating 64-bit timer from a single-shot QTimer by running each interval as one or
 * more stretches. Start loads the whole interval into remaining_, each stretch takes its share
 * out, and the tick comes when nothing is left. A new timer stays stopped until Start is called.
 */
#include "platform/tray/SimpleTimer.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// QTimer counts in int milliseconds; longer intervals run as several stretches.
constexpr std::int64_t kLongestStretch = std::numeric_limits<int>::max();

} // namespace

TSimpleTimer::TSimpleTimer(std::int64_t intervalMs, std::function<void()> onTimer)
    : OnTimer(std::move(onTimer))
    , interval_(intervalMs) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { stretchElapsed(); });
}

void TSimpleTimer::setInterval(std::int64_t ms) {
    if (ms == interval_) {
        return;
    }
    interval_ = ms;
    if (enabled_) {
        Start();
    }
}

void TSimpleTimer::Start() {
    if (interval_ <= 0) {
        Stop();
        return;
    }
    enabled_ = true;
    remaining_ = interval_;
    armNextStretch();
}

void TSimpleTimer::Stop() {
    enabled_ = false;
    timer_.stop();
}

std::int64_t TSimpleTimer::remainingTime() const {
    if (!enabled_) {
        return -1;
    }
    // QTimer reports -1 when it is not running, which must not be subtracted from the rest.
    return remaining_ + std::max(timer_.remainingTime(), 0);
}

// An interval of 99999 minutes is 5999940000 ms: two stretches of 2147483647 ms and a last one of
// 1704972706 ms.
void TSimpleTimer::armNextStretch() {
    const std::int64_t stretch = std::min(remaining_, kLongestStretch);
    remaining_ -= stretch;
    timer_.start(static_cast<int>(stretch));
}

void TSimpleTimer::stretchElapsed() {
    if (remaining_ > 0) {
        armNextStretch();
        return;
    }
    remaining_ = interval_;
    armNextStretch();
    if (OnTimer) {
        OnTimer();
    }
}

} // namespace platform
