// The kinds of failure that travel through the programs as exceptions.
//
// Every failure carries a fixed English message that users may see in an error box, so the
// message is the contract; the class only says what kind of failure it is, for handlers that
// treat kinds differently (a silent abort is never shown).
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

/// Base of every failure of ours; what() is the message shown to the user.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message)
        : std::runtime_error(message) {}
};

/// Data ended inside a field, or a read went past the end of a stream.
class EReadError : public Exception {
public:
    EReadError()
        : Exception(defaultMessage()) {}
    explicit EReadError(const std::string& message)
        : Exception(message) {}
    static const char* defaultMessage() { return "Stream read error"; }
};

/// A stream could not be opened or created.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

/// A text could not be converted to the number or date it should hold.
class EConvertError : public Exception {
public:
    using Exception::Exception;
    /// The message for a text that is not a whole number, as the platform words it.
    static EConvertError invalidInteger(const std::string& text);
};

/// An object was used as a kind it is not (a metafile where a bitmap is required).
class EInvalidCast : public Exception {
public:
    EInvalidCast()
        : Exception("Invalid class typecast") {}
};

/// Ends an operation without anything being shown: the user or the program cancelled it.
class EAbort : public Exception {
public:
    EAbort()
        : Exception("Operation aborted") {}
};

/// Memory for a bitmap or buffer could not be had: reported as what it is, never as the file
/// or device the memory was meant for.
class EOutOfMemory : public Exception {
public:
    EOutOfMemory()
        : Exception("Out of memory") {}
};

/// A failure of the report engine, the devices or the programs with the system's own message.
class EReportError : public Exception {
public:
    using Exception::Exception;
};

} // namespace platform
