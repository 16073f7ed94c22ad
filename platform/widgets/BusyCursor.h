// The busy (hourglass) cursor for the length of a synchronous piece of work on the GUI thread.
#pragma once

namespace platform {

/// Shows the busy cursor over the whole application from construction and puts back the cursor
/// that was shown before at destruction, however the work ends.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

    /// Whether a busy cursor is shown now.
    static bool shown();
};

} // namespace platform
