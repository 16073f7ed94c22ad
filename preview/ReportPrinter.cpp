/*
 * Connects the playback engine to the print job routines, which see only a TPrintComponent and a
 * printer access. The nested Job implements that component by forwarding to the engine that owns
 * it: opening the input starts a run, each page is replayed through the engine, and releasing ends
 * the run. The page range and the copy count live in the Job, so the class's own setters and the
 * component handed out by Component() change the same values.
 */
#include "preview/ReportPrinter.h"

#include "preview/InputFailure.h"

#include <QCoreApplication>

namespace preview {

namespace {

/// Stands in for the shared printer when none is given: no printers.
class NoPrinter final : public TRPPrinterAccess {
public:
    bool NoPrinters() override { return true; }
    TRPDeviceItem OpenSelected() override { return {}; }
    bool PrinterSetup() override { return false; }
    TRPBaseDevice& Device() override { return device_; }

private:
    TRPBaseDevice device_;
};

// Made on first use and shared by every TReportPrinter without a printer, so callers get a device
// to write to and need no null check.
NoPrinter& noPrinter() {
    static NoPrinter none;
    return none;
}

} // namespace

class TReportPrinter::Job final : public TPrintComponent {
public:
    explicit Job(TReportPrinter& owner)
        : owner_(owner) {}

    TRPPrinterAccess& printer() const { return owner_.printer_ ? *owner_.printer_ : noPrinter(); }

    int Copies() const override { return copies_; }
    void SetCopies(int copies) override {
        copies_ = copies;
        printer().Device().SetCopies(copies);
    }
    int PageCount() override { return owner_.PageCount(); }

    // The engine's BeginRun reads the header afresh, takes the start time, clears any pending
    // orientation and starts the canvas, so several steps are part of OpenInput here.
    void MarkHeaderUnread() override {}
    bool Running() const override { return owner_.Printing(); }
    void PrepareRun() override {}
    bool OpenInput() override {
        // Must come before the run begins, because beginning the run starts the canvas.
        owner_.SetDevice(&printer().Device());
        return BeginRunShowingInputError(owner_);
    }
    void ReadHeader() override {}
    void ResetPagePosition() override {}
    std::string Title() const override { return owner_.SnapshotHeader().Title; }
    void SetRunning(bool) override {}
    bool Aborted() const override { return owner_.Aborted(); }
    void ResetDrawingState() override {}
    // The skipped flag holds for this one page; it is cleared on both the normal and the throwing
    // path, so it cannot leak into the next page.
    void PlayPage(int n, bool skipped) override {
        owner_.setPageSkipped(skipped);
        try {
            owner_.PlayPage(std::uint16_t(n));
        } catch (...) {
            owner_.setPageSkipped(false);
            throw;
        }
        owner_.setPageSkipped(false);
    }
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    void ReleaseRun() override { owner_.EndRun(); }

private:
    TReportPrinter& owner_;
    int copies_ = 1;
};

TReportPrinter::TReportPrinter(TRPPrinterAccess* printer)
    : printer_(printer)
    , job_(std::make_unique<Job>(*this)) {}

// Defined here, where Job is a complete type, as the unique_ptr needs that to delete it.
TReportPrinter::~TReportPrinter() = default;

TPrintComponent& TReportPrinter::Component() {
    return *job_;
}

int TReportPrinter::FirstPage() const {
    return job_->Range.FirstPage;
}

int TReportPrinter::LastPage() const {
    return job_->Range.LastPage;
}

const std::string& TReportPrinter::PageSelection() const {
    return job_->Range.PageSelection;
}

void TReportPrinter::SetFirstPage(int page) {
    job_->Range.FirstPage = page;
}

void TReportPrinter::SetLastPage(int page) {
    job_->Range.LastPage = page;
}

void TReportPrinter::SetPageSelection(std::string selection) {
    job_->Range.PageSelection = std::move(selection);
}

void TReportPrinter::ApplyHeaderPrinterSettings(const snapshot::TSnapshotPrinterSettings& settings,
                                                bool keepDialogSettings) {
    job_->printer().ApplyHeaderSettings(settings, keepDialogSettings, SnapshotHeader().version);
}

int TReportPrinter::Copies() const {
    return job_->Copies();
}

void TReportPrinter::SetCopies(int copies) {
    job_->SetCopies(copies);
}

void TReportPrinter::PrintPages(int first, int last, int copies) {
    // The qualification is needed: the member of the same name hides the free function.
    preview::PrintPages(*job_, job_->printer(), first, last, copies);
}

void TReportPrinter::PrintAll() {
    preview::PrintAll(*job_, job_->printer());
}

bool TReportPrinter::IsPageSelected(int n) {
    return preview::IsPageSelected(*job_, n);
}

} // namespace preview
