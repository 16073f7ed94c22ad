// The print setup dialog: the system's print dialog (Qt's, over CUPS) opened on a queue with
// given settings.
#pragma once

#include "platform/printing/DeviceSettings.h"
#include "platform/printing/PrintQueues.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

struct PrintSetupChoice {
    std::string printer;
    DeviceSettings settings;
};

/// Shows the dialog modally on `driver`'s queue with `settings`, a third of the free height
/// from the screen's top and centred across. Gives the queue and settings the user confirmed;
/// std::nullopt when the dialog was cancelled.
std::optional<PrintSetupChoice> showPrintSetupDialog(const PrinterDriver& driver,
                                                     const DeviceSettings& settings);

/// Called with the dialog (a QPrintDialog) once it is shown; tests drive it from here.
using PrintSetupDialogHook = std::function<void(void* dialog)>;
void setPrintSetupDialogHook(PrintSetupDialogHook hook);

} // namespace platform
