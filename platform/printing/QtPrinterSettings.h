// Moving DeviceSettings onto a QPrinter and back: the one place that knows how each field is
// spelled for Qt's print support and the spooler.
#pragma once

#include "platform/printing/DeviceSettings.h"
#include "platform/printing/PrintQueues.h"

class QPrinter;

namespace platform {

/// Puts the settings on `printer`. While a job runs only page size and orientation change
/// (from the next page on); copies, collation, duplex and paper source belong to the job.
void applyDeviceSettings(QPrinter& printer, const PrinterDriver& driver, const DeviceSettings& s,
                         bool jobRunning);

/// The settings `printer` holds, with the fields the driver knows. `previous` gives what the
/// printer cannot tell (the paper source).
DeviceSettings readDeviceSettings(const QPrinter& printer, const PrinterDriver& driver,
                                  const DeviceSettings& previous);

} // namespace platform
