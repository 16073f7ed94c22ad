// A drawing context on a print queue: an information context, enough to measure and to read
// the page geometry, or a printing context that runs one job.
//
// Jobs follow the old spooler's model: a document, then pages started and ended one by one. A
// document only reaches the spooler once a page was started in it, so a job without sheets
// prints nothing (rather than a blank sheet). Copies, collation and duplex travel with the job
// as options that the spooler carries out; pages are never repeated here.
#pragma once

#include "platform/printing/DeviceSettings.h"
#include "platform/printing/PrintQueues.h"

#include <memory>
#include <string>

namespace platform {

namespace gdi {
class Surface;
}

/// The page as the context sees it, in device pixels.
struct PrintPageGeometry {
    int physicalWidth = 0;
    int physicalHeight = 0;
    /// Where the printable area begins on the sheet.
    int offsetX = 0;
    int offsetY = 0;
    int printableWidth = 0;
    int printableHeight = 0;
};

class PrintContext {
public:
    enum class Kind { Information, Printing };

    /// A context on the driver's queue with `settings`; nullptr when the print service does
    /// not accept the queue.
    static std::unique_ptr<PrintContext> create(const PrinterDriver& driver,
                                                const DeviceSettings& settings, Kind kind);
    ~PrintContext();
    PrintContext(const PrintContext&) = delete;
    PrintContext& operator=(const PrintContext&) = delete;

    Kind kind() const;
    int dpiX() const;
    int dpiY() const;
    PrintPageGeometry geometry() const;

    /// Takes `settings`: at once in an information context; for page size and orientation from
    /// the next page on while a job runs.
    void reset(const DeviceSettings& settings);

    /// Where drawing goes: the open page, or a measuring surface at the context's resolution
    /// while no page is open. The object changes when a page opens or the job ends; the drawing
    /// state (pen, brush, font, colours, alignment, position) moves with it.
    gdi::Surface& surface();
    /// Gives the surface the drawing state of `from` (another context's surface).
    void takeDrawingState(const gdi::Surface& from);

    /// Printing contexts only. The document takes `title` as its job name.
    void startDocument(const std::string& title);
    void startPage();
    void endPage();
    /// Hands the document to the spooler (when it has a page).
    void endDocument();
    /// Drops the document; nothing reaches the spooler.
    void abortDocument();
    bool pageOpen() const;

private:
    struct Impl;
    explicit PrintContext(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
