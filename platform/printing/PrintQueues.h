// The print queues of the machine and what each queue's driver offers, from CUPS through Qt
// Print Support (names, default, papers, duplex) and libcups (paper sources, copy limit), for
// the questions Qt does not answer.
//
// Every call asks the print service afresh; callers keep what they need.
#pragma once

#include "platform/printing/DeviceSettings.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

/// A paper source of a queue: its number in DeviceSettings::defaultSource, the text a user
/// reads and the keyword the print service takes.
struct PrinterBin {
    std::string name;
    int code = 0;
    std::string keyword;
    friend bool operator==(const PrinterBin&, const PrinterBin&) = default;
};

/// A paper size a queue offers, with its standard paper code.
struct PrinterPaper {
    std::string name;
    int code = 0;
    /// Tenths of a millimetre, portrait.
    int width = 0;
    int length = 0;
    friend bool operator==(const PrinterPaper&, const PrinterPaper&) = default;
};

/// The range of user-defined sizes, tenths of a millimetre.
struct PrinterPaperLimits {
    int minWidth = 0;
    int maxWidth = 0;
    int minLength = 0;
    int maxLength = 0;
};

/// What a queue's driver offers, and its current settings.
struct PrinterDriver {
    std::string name;
    /// The queue's driver as the print service names it (its make and model).
    std::string makeAndModel;
    /// Where the queue sends its jobs: its device URI, as the scheduler shows it to clients
    /// (without the user name and password a URI may carry).
    std::string deviceUri;
    std::vector<PrinterBin> bins;
    std::vector<PrinterPaper> papers;
    int maxCopies = 1;
    std::optional<PrinterPaperLimits> customPaper;
    /// The driver's current settings; the flags say which fields it knows.
    DeviceSettings defaults;
};

/// The queues by name, in the print service's order.
std::vector<std::string> printQueueNames();
/// The queue the print service uses when none is named; empty when it has none.
std::string defaultPrintQueueName();
/// The queue's driver; std::nullopt when there is no such queue.
std::optional<PrinterDriver> openPrintQueue(const std::string& name);
/// Font families that print output can use.
std::vector<std::string> printerFontFamilies();

} // namespace platform
