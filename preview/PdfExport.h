// The PDF engine of every "keep a copy as PDF" path (snaptool pdf, Snapview's Save as PDF): the
// snapshot played as the printer gets it (records meant for printers included, zoom 100, no
// unprintable edges) onto a PDF at 1200 dpi, one PDF page per selected page in the page's own
// size, shapes as vectors and texts as real text, the snapshot's title as the document's.
#pragma once

#include "devices/RPDevice.h"
#include "snapshot/PageSelection.h"
#include "snapshot/RPFPrint.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>

class QPainter;
class QPdfWriter;
class QIODevice;

namespace platform {
class WholeFile;
}

namespace preview {

inline constexpr int kPdfResolution = 1200;

/// The page of a PDF as an output device: drawn as vectors at the writer's resolution. There is
/// no canvas before the first page is started. The file is written beside its final name and
/// takes that name only when finish() succeeds, so that a run that stops early leaves no file
/// (and an older file of that name as it was). Texts that ask for the output printer read "PDF"
/// for its name, the creating program for its driver and the output file as given for its
/// port.
class TPdfDevice final : public TRPBaseDevice {
public:
    explicit TPdfDevice(std::string path);
    /// Writes to `sink`, open for writing, instead of a file of its own: one part of a document
    /// written in parts. `path` is still the output file the texts name.
    TPdfDevice(std::string path, QIODevice& sink);
    ~TPdfDevice() override;
    TPdfDevice(const TPdfDevice&) = delete;
    TPdfDevice& operator=(const TPdfDevice&) = delete;

    std::string DeviceName() const override { return "PDF"; }
    std::string DriverName() const override { return creator_; }
    std::string PortName() const override { return path_; }

    platform::gdi::Surface* Canvas() override { return surface_.get(); }
    int XDPI() const override;
    int YDPI() const override;
    int PageWidth() const override;
    int PageHeight() const override;
    int TextWidth(std::string_view text, const TRPTextFont& font) const override;

    void setTitle(const std::string& utf8Title);
    void setCreator(const std::string& creator);

    /// Starts a page of width × height inches.
    void startPage(double width, double height);
    /// Writes the file (or the whole part to the sink); false when no page was started.
    bool finish();

private:
    std::string path_;
    std::string creator_;
    std::unique_ptr<platform::WholeFile> file_; // none when writing to a sink
    QIODevice* sink_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<platform::gdi::Surface> surface_;
};

/// The engine with the printer's destination; pages left out are still replayed (drawing
/// nothing) so that the state they set carries over as it does on a printer.
class TPdfPlayback final : public snapshot::TFilePrinter {
public:
    void skipPage(bool on) { setPageSkipped(on); }
};

enum class TPdfResult { prWritten, prInputFailed, prCancelled };

/// Told before each page that goes into the PDF: pages output so far, pages to output. Giving
/// false stops the run; nothing is written then.
using TPdfProgress = std::function<bool(int done, int total)>;

/// Writes the pages of `player`'s input (named or attached, no run active) that `selection`
/// picks to the PDF file `path`. prInputFailed: the input could not be opened (its error box
/// has been shown). Fails with "No page is selected." when the selection picks no page, with
/// "Cannot create file "<path>"." when the file cannot be made, and with the engine's failures;
/// in every such case, and when `progress` stops the run, no file is left.
TPdfResult WritePdf(TPdfPlayback& player, const std::string& path,
                    const snapshot::TPageSelection& selection, const std::string& creator,
                    const TPdfProgress& progress = {});

/// Which of the pages a selection puts into the PDF one run writes, counted in output order
/// from 0: [first, last). A document in parts is these runs' outputs joined in order.
struct TPdfPart {
    int first = 0;
    int last = std::numeric_limits<int>::max();
};

/// The pages of a document of `pageCount` pages that `selection` puts into the PDF.
int CountPdfPages(const snapshot::TPageSelection& selection, int pageCount);

/// Plays the pages of `part` onto `device` (not finished here) as WritePdf() does, with the
/// same failures but for an empty selection, which starts no page; `progress` is told before
/// each page of the part. The pages before the part are replayed drawing nothing, so that the
/// part begins in the state the whole run would have reached; a part that ends before the
/// selection's last page ends the run there.
TPdfResult WritePdfPart(TPdfPlayback& player, TPdfDevice& device,
                        const snapshot::TPageSelection& selection, TPdfPart part,
                        const TPdfProgress& progress = {});

} // namespace preview
