#include "preview/PrintJob.h"

#include "platform/core/Errors.h"
#include "platform/core/MessageBox.h"
#include "platform/widgets/BusyCursor.h"
#include "snapshot/PageSelection.h"
#include "snapshot/SnapshotInput.h"

namespace preview {

namespace {

snapshot::TPageSelection selectionOf(const TPrintRange& range) {
    return snapshot::TPageSelection(range.FirstPage, range.LastPage, range.PageSelection);
}

/// Step 14 of a job: end the device's job, release the run's caches and stream, clear the
/// running mark.
void endRun(TPrintComponent& component, TRPBaseDevice& device) {
    if (device.Printing())
        device.EndDoc();
    component.ReleaseRun();
    component.SetRunning(false);
}

} // namespace

void TRPPrinterAccess::ApplyHeaderSettings(const snapshot::TSnapshotPrinterSettings& settings,
                                           bool keepDialogSettings, int /*version*/) {
    TRPBaseDevice& device = Device();
    if (!keepDialogSettings) {
        device.SetCollate(settings.collate);
        device.SetDuplex(settings.duplex);
        device.SetCopies(settings.copies);
    }
    device.SetPaperSize(settings.paperSize, settings.paperWidth, settings.paperLength);
}

bool IsPageSelected(const TPrintComponent& component, int n) {
    return selectionOf(component.Range).IsPageSelected(n);
}

void PrintPages(TPrintComponent& component, TRPPrinterAccess& printer, int first, int last,
                int copies) {
    component.MarkHeaderUnread();
    if (printer.NoPrinters()) {
        platform::showMessage(std::string(MsgNoPrintersDefined), platform::MessageKind::Error,
                              platform::MessageButtons::Ok);
        return;
    }
    if (component.Running())
        throw platform::EReportError(std::string(MsgEngineAlreadyPrinting));

    component.PrepareRun();
    const platform::TBusyCursor busy;
    if (!component.OpenInput())
        return;

    TRPBaseDevice& device = printer.Device();
    try {
        component.ReadHeader();
        if (copies > 0)
            component.SetCopies(copies);
        component.ResetPagePosition();
        device.SetTitle(component.Title());
        component.SetRunning(true);
        device.BeginDoc();
        component.ResetDrawingState();

        const snapshot::TPageSelection selection = selectionOf(component.Range);
        for (const int n : selection.VisitOrder(first, last, component.PageCount())) {
            const bool skipped = !selection.IsPageSelected(n) || component.Aborted();
            device.NextSheet(!skipped);
            component.ProcessMessages();
            component.PlayPage(n, skipped);
        }
    } catch (...) {
        // The job still ends, but a failure while ending must not hide the one that ended
        // the pages.
        try {
            endRun(component, device);
        } catch (...) {
            component.SetRunning(false);
        }
        throw;
    }
    endRun(component, device);
}

void PrintAll(TPrintComponent& component, TRPPrinterAccess& printer) {
    PrintPages(component, printer, 0, 0, 0);
}

} // namespace preview
