// TReportPrinter: the playback engine that prints, for Snapview's Print button and its -P
// switch alike. It adds to TFilePrinter the page range, copies and job title that the Output
// Options dialog writes, and the print job that replays the chosen pages onto the shared
// printer; the printer's settings in the snapshot header go to that printer, and texts that
// name the output device (macros, status line) name the printer the job goes to.
#pragma once

#include "preview/PrintJob.h"
#include "snapshot/RPFPrint.h"

#include <memory>

namespace preview {

class TReportPrinter : public snapshot::TFilePrinter {
public:
    /// `printer` is the shared printer (not owned); without one every job ends with the
    /// no-printers box.
    explicit TReportPrinter(TRPPrinterAccess* printer = nullptr);
    ~TReportPrinter() override;

    TRPPrinterAccess* Printer() const { return printer_; }

    /// What the dialog and the job read and write (range, copies, page count).
    TPrintComponent& Component();

    int FirstPage() const;
    int LastPage() const;
    const std::string& PageSelection() const;
    void SetFirstPage(int page);
    void SetLastPage(int page);
    void SetPageSelection(std::string selection);
    int Copies() const;
    /// Also writes the count into the printer's device settings.
    void SetCopies(int copies);

    /// Pages `first` to `last` (first 0 means 1; last below 1 or not below the page count
    /// means the page count) with `copies` (0 or less keeps the count) as one job.
    void PrintPages(int first, int last, int copies);
    void PrintAll();
    bool IsPageSelected(int n);

protected:
    /// Hands the header's printer settings to the shared printer.
    void ApplyHeaderPrinterSettings(const snapshot::TSnapshotPrinterSettings& settings,
                                    bool keepDialogSettings) override;

private:
    class Job;
    friend class Job;

    TRPPrinterAccess* printer_;
    std::unique_ptr<Job> job_;
};

} // namespace preview
