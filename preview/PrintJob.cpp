#include "preview/PrintJob.h"

#include "platform/core/Errors.h"
#include "platform/core/MessageBox.h"
#include "platform/widgets/BusyCursor.h"
#include "snapshot/PageSelection.h"
#include "snapshot/SnapshotInput.h"

#include <exception>
#include <vector>

namespace preview {

namespace {

snapshot::TPageSelection selectionOf(const TPrintRange& range) {
    return snapshot::TPageSelection(range.FirstPage, range.LastPage, range.PageSelection);
}

enum class JobEnd { Submit, Drop };

/// Step 14 of a job: end the device's job (handing it to the spooler, or dropping it whole),
/// release the run's caches and stream, clear the running mark.
void endRun(TPrintComponent& component, TRPBaseDevice& device, JobEnd end) {
    try {
        if (device.Printing()) {
            if (end == JobEnd::Drop) {
                device.AbortDoc();
            } else {
                device.EndDoc();
            }
        }
    } catch (...) {
        // A job whose document could not be handed on still ends its run.
        component.ReleaseRun();
        component.SetRunning(false);
        throw;
    }
    component.ReleaseRun();
    component.SetRunning(false);
}

/// The number of pages a job outputs; the pages visited when the selection fails on the way
/// (the job then fails at that page).
int outputPages(const snapshot::TPageSelection& selection, const std::vector<int>& visits) {
    try {
        int pages = 0;
        for (const int n : visits) {
            pages += selection.IsPageSelected(n) ? 1 : 0;
        }
        return pages;
    } catch (const std::exception&) {
        return static_cast<int>(visits.size());
    }
}

/// Tells the progress of a job its end, however the job ends.
class ProgressOfJob {
public:
    ProgressOfJob(TPrintProgress* progress, int pages)
        : progress_(progress) {
        if (progress_) {
            progress_->JobBegun(pages);
        }
    }
    ~ProgressOfJob() {
        if (progress_) {
            progress_->JobEnded();
        }
    }
    ProgressOfJob(const ProgressOfJob&) = delete;
    ProgressOfJob& operator=(const ProgressOfJob&) = delete;

    void pageBegins(int k) const {
        if (progress_) {
            progress_->PageBegins(k);
        }
    }
    bool cancelled() const { return progress_ && progress_->Cancelled(); }

private:
    TPrintProgress* progress_;
};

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
        platform::showMessage(std::string(kMsgNoPrintersDefined), platform::MessageKind::Error,
                              platform::MessageButtons::Ok);
        return;
    }
    if (component.Running()) {
        throw platform::EReportError(std::string(kMsgEngineAlreadyPrinting));
    }

    component.PrepareRun();
    const platform::TBusyCursor busy;
    if (!component.OpenInput()) {
        return;
    }

    TRPBaseDevice& device = printer.Device();
    try {
        component.ReadHeader();
        if (copies > 0) {
            component.SetCopies(copies);
        }
        component.ResetPagePosition();
        device.SetTitle(component.Title());
        component.SetRunning(true);
        device.BeginDoc();
        component.ResetDrawingState();

        const snapshot::TPageSelection selection = selectionOf(component.Range);
        const std::vector<int> visits = selection.VisitOrder(first, last, component.PageCount());
        const ProgressOfJob progress(component.Progress, outputPages(selection, visits));
        int output = 0;
        for (const int n : visits) {
            const bool skipped = !selection.IsPageSelected(n) || component.Aborted();
            if (!skipped) {
                progress.pageBegins(++output);
            }
            device.NextSheet(!skipped);
            component.ProcessMessages();
            if (progress.cancelled()) {
                // The document is dropped whole: the spooler sees nothing of it.
                device.AbortDoc();
                break;
            }
            component.PlayPage(n, skipped);
        }
    } catch (...) {
        // A job that fails is dropped as a cancelled one is: the pages drawn so far, the last
        // of them cut off where the failure struck, never reach the printer. A failure while
        // dropping must not hide the one that ended the pages.
        try {
            endRun(component, device, JobEnd::Drop);
        } catch (...) {
            component.SetRunning(false);
        }
        throw;
    }
    endRun(component, device, JobEnd::Submit);
}

void PrintAll(TPrintComponent& component, TRPPrinterAccess& printer) {
    PrintPages(component, printer, 0, 0, 0);
}

} // namespace preview
