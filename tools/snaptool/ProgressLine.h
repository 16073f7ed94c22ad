// A line on the terminal that a run rewrites in place to say how far it has come.
#pragma once

#include <string>

namespace snaptool {

class ProgressLine {
public:
    /// Shown only when `shown`; callers pass whether stderr is a terminal (a pipe or a file
    /// gets nothing).
    explicit ProgressLine(bool shown)
        : shown_(shown) {}

    /// Writes `text` over what the line said before.
    void show(const std::string& text);
    /// Clears the line for a message that follows, which the next show() writes over.
    void clear();
    /// Ends the line, so that what follows on stderr starts on a line of its own.
    void finish();

private:
    bool shown_;
    bool started_ = false;
};

} // namespace snaptool
