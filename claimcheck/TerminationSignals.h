// The polite ways a desktop without a session manager ends a program: SIGTERM (a logout,
// `systemctl --user stop`, `kill`) and SIGHUP (the terminal that started it closed). Each is
// turned into a call on the GUI thread, so that the program can end as it does at the end of a
// session, saving what the window holds. The signal handler itself only writes a byte to a
// pipe; a QSocketNotifier on the pipe's other end makes the call from the event loop.
#pragma once

#include <QObject>

#include <csignal>
#include <functional>
#include <utility>

class QSocketNotifier;

namespace claimcheck {

class TerminationSignals final : public QObject {
public:
    /// Catches SIGTERM and SIGHUP from now on (one object at a time), and lets them through
    /// when the program was started with them blocked. A signal the starter chose to ignore
    /// (`nohup`) stays ignored. Throws std::system_error when the pipe cannot be made.
    TerminationSignals();
    /// Gives both signals back their handling from before.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    /// What the event loop runs after one or more of the signals arrived. The pipe is read by
    /// the event loop only, so a signal that came before the loop ran is answered once it runs.
    void setOnSignal(std::function<void()> onSignal) { onSignal_ = std::move(onSignal); }

private:
    void readPending();

    int readEnd_ = -1;
    int writeEnd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> onSignal_;
    struct sigaction previousTerm_ {};
    struct sigaction previousHup_ {};
};

} // namespace claimcheck
