// The print job: the chosen pages of a snapshot replayed onto the shared printer as one job,
// and the two parties it drives.
//
// TRPPrinterAccess is the shared printer as the job and the Output Options dialog use it;
// TPrintComponent is the playback engine that prints (its page-range settings and the steps of
// a run). Copies, collation and duplex are printer settings the driver carries out: the job
// never repeats a page.
#pragma once

#include "devices/RPDevice.h"

#include <string>
#include <string_view>

namespace snapshot {
struct TSnapshotPrinterSettings;
}

namespace preview {

inline constexpr std::string_view kMsgNoPrintersDefined =
    "No printers are defined, aborting print job.";
inline constexpr std::string_view kMsgEngineAlreadyPrinting =
    "Invalid method call.  Vellumcrafter already printing.";
inline constexpr std::string_view kDefaultJobTitle = "Vellumcrafter Report";

class TRPPrinterAccess {
public:
    virtual ~TRPPrinterAccess() = default;

    /// The device's no-printers test.
    virtual bool NoPrinters() = 0;
    /// Opens the selected printer for information and names it; fails with "Invalid Printer -
    /// ..." when that is impossible.
    virtual TRPDeviceItem OpenSelected() = 0;
    /// The system's printer setup dialog for the selected printer; true when the user confirmed
    /// it (the printer chosen there is then the selected one).
    virtual bool PrinterSetup() = 0;
    /// The device the job runs on and whose collation, duplex and copies the dialog sets.
    virtual TRPBaseDevice& Device() = 0;
    /// Puts the printer settings of a snapshot header on the device: bin, collation, duplex
    /// and copies unless `keepDialogSettings`, the paper always. The base takes collation,
    /// duplex, copies and paper through the device interface.
    virtual void ApplyHeaderSettings(const snapshot::TSnapshotPrinterSettings& settings,
                                     bool keepDialogSettings, int version);
};

/// Which pages a job outputs.
struct TPrintRange {
    int FirstPage = 1;
    int LastPage = 9999;
    /// When not empty it replaces FirstPage..LastPage (syntax of snapshot::TPageSelection).
    std::string PageSelection;
};

/// Told how a job goes, page by page, and asked between pages whether the user cancelled it.
class TPrintProgress {
public:
    virtual ~TPrintProgress() = default;
    /// A job that outputs `pages` pages begins.
    virtual void JobBegun(int pages) = 0;
    /// Page `k` of the job's pages (counting from 1) goes out next.
    virtual void PageBegins(int k) = 0;
    /// Whether the job is to end here; nothing of it then reaches the printer.
    virtual bool Cancelled() const = 0;
    /// The job has ended, whichever way.
    virtual void JobEnded() = 0;
};

class TPrintComponent {
public:
    virtual ~TPrintComponent() = default;

    TPrintRange Range;
    /// Shown how each job goes; none by default.
    TPrintProgress* Progress = nullptr;

    virtual int Copies() const = 0;
    /// Also writes the count into the printer's device settings.
    virtual void SetCopies(int copies) = 0;
    /// The snapshot header's page count (opens the input and reads the header when needed).
    virtual int PageCount() = 0;

    // --- Steps of a run -----------------------------------------------------------------------

    /// The header is read afresh by the next ReadHeader.
    virtual void MarkHeaderUnread() = 0;
    virtual bool Running() const = 0;
    /// Start time := now; no orientation change pending.
    virtual void PrepareRun() = 0;
    /// False when the input cannot be opened (the box saying why has been shown).
    virtual bool OpenInput() = 0;
    /// Reads the header and applies its printer settings (all of them, or only the paper when
    /// the dialog's choices are to be kept).
    virtual void ReadHeader() = 0;
    /// Current page 0, links set so that page 1 is one step forward.
    virtual void ResetPagePosition() = 0;
    /// The job name: the snapshot's title, or DefaultJobTitle for old formats.
    virtual std::string Title() const = 0;
    /// Marks the component running and not aborted (or not running).
    virtual void SetRunning(bool running) = 0;
    virtual bool Aborted() const = 0;
    /// Pen, brush and fonts back to their start.
    virtual void ResetDrawingState() = 0;
    /// Replays page n; on a skipped page the records are read but nothing is drawn.
    virtual void PlayPage(int n, bool skipped) = 0;
    /// Lets the application handle pending window messages between pages.
    virtual void ProcessMessages() = 0;
    /// Releases cached fonts and line lists, and the stream unless the caller owns it.
    virtual void ReleaseRun() = 0;
};

/// Prints pages `first` to `last` with `copies` (see the rules of each in the .cpp) as one job.
/// A failure on the way (a page that cannot be played, a bad item of the selection) drops the
/// job whole, as Cancel does, and reaches the caller.
void PrintPages(TPrintComponent& component, TRPPrinterAccess& printer, int first, int last,
                int copies);
/// The whole document with the current settings.
void PrintAll(TPrintComponent& component, TRPPrinterAccess& printer);
/// Whether page n is output under the component's range.
bool IsPageSelected(const TPrintComponent& component, int n);

} // namespace preview
