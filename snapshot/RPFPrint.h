// TFilePrinter: the playback engine. It reads a snapshot and replays any one page through the
// report canvas onto its output device.
//
// A run is one preview from its start to its end, or one print job:
//   printer.SetDevice(&device);          // the output device (not owned)
//   printer.SetFileName(...) / AttachStream(...);
//   printer.BeginRun();                  // input opened, header read, canvas active
//   printer.SetZoom(...);                // output geometry, when it differs from the device's
//   printer.PlayPage(1);
//   printer.EndRun();
// Everything the records set (pen, brush, font, line metrics, frame mode, destination filter,
// variables) carries over from page to page; nothing is reset at a page start.
#pragma once

#include "snapshot/RPCanvas.h"
#include "snapshot/RunValues.h"
#include "snapshot/SnapshotInput.h"
#include "snapshot/VariableTable.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace snapshot {

class TFilePrinter : public TCanvasReport {
public:
    TFilePrinter();
    ~TFilePrinter() override;

    TDestination DestinationKind() const override { return rdPrinter; }

    // --- Input --------------------------------------------------------------------------------

    TStreamMode StreamMode() const { return input_.StreamMode(); }
    /// Refused while a run is active.
    void SetStreamMode(TStreamMode mode) { input_.SetStreamMode(mode); }
    const std::string& FileName() const { return input_.FileName(); }
    void SetFileName(std::string fileName) { input_.SetFileName(std::move(fileName)); }
    /// A caller-owned stream for smUser; rewound, never freed. Refused while a run is active.
    void AttachStream(platform::TStream* stream) { input_.AttachStream(stream); }
    /// Fail with EInputStreamError when the input cannot be opened.
    void OpenInput() { input_.OpenInput(); }
    void ReadHeader() { input_.ReadHeader(); }
    const TSnapshotHeader& SnapshotHeader() const { return input_.SnapshotHeader(); }
    const TPagePosition& PagePosition() const { return input_.PagePosition(); }
    /// The header's page count, reading the header first when it has not been read.
    std::uint16_t PageCount() { return input_.PageCount(); }

    /// When on, the header's paper bin, collate, duplex and copies are not applied (the user
    /// chose them in a dialog). Fixed during a run.
    bool KeepDialogSettings() const { return keepDialogSettings_; }
    void SetKeepDialogSettings(bool on);

    // --- Run ----------------------------------------------------------------------------------

    /// Opens the input, reads the header afresh, takes the start time and starts the canvas
    /// on the device (resolution from the device, zoom 100). Fails with EInputStreamError when
    /// the input cannot be opened; the engine shows nothing itself, the window that began the
    /// run decides what the user sees.
    void BeginRun();
    /// Ends the run: the canvas's fonts released, the stream released unless the caller owns
    /// it.
    void EndRun();
    /// Also ends the input's run (an aborted run ends this way).
    void EndDoc() override;

    /// Values behind the macros and the status line; filled in at BeginRun and kept up to date
    /// while pages are replayed. A host may add its macro and status texts.
    TRunValues& RunValues() { return run_; }
    const TRunValues& RunValues() const { return run_; }

    // --- Pages --------------------------------------------------------------------------------

    /// Positions the input on the first record of page `n` by the page links.
    void GotoPage(std::uint16_t n);
    /// GotoPage(n), then replays the page's records onto the canvas.
    virtual void PlayPage(std::uint16_t n);

    /// 2 (none) or the orientation record 87 asked for during the current page.
    TOrientation PendingOrientation() const { return pendingOrientation_; }

    /// Called before each page with the status text, when set (no status label is attached
    /// in this system; a host may show it).
    std::function<void(std::string_view)> OnStatus;
    std::string StatusFormat;

    // --- Variables and tokens -----------------------------------------------------------------

    void SetVariable(std::string_view name, std::string_view value) override;
    std::string GetVariable(std::string_view name) const override;
    const TVariableTable& VariableTable() const { return variables_; }
    /// `text` with its macro and variable tokens replaced.
    std::string ExpandTokens(std::string_view text) const;

    /// Text sizes are fitted to the writer's sample widths the way record 54 asks.
    void FitFontToSample(double sampleWidth);

protected:
    /// Header printer settings, read at the start of a run. Devices that take settings (the
    /// printer) apply them here; `keepDialogSettings` says that bin, collate, duplex and copies
    /// are to be left as the user chose them.
    virtual void ApplyHeaderPrinterSettings(const TSnapshotPrinterSettings& settings,
                                            bool keepDialogSettings);

private:
    TSnapshotReader& reader();
    bool readFlag();
    std::string readText();
    std::vector<TPagePoint> readPointList();
    TGraphicRef readGraphicRef();
    void readBrushBitmap();
    void readPenWidth();
    void updateStatus();

    /// Replays the record of `code` by its handler; a code no handler takes aborts the run and
    /// fails.
    void playRecord(std::uint8_t code);
    // One handler a record of the record table: it reads the payload and replays it.
#define VALMOR_SNAPSHOT_RECORD_HANDLER(code, name, layout) void play##name();
    VALMOR_SNAPSHOT_PAGE_RECORDS(VALMOR_SNAPSHOT_RECORD_HANDLER)
#undef VALMOR_SNAPSHOT_RECORD_HANDLER

    // What the handlers of one family share.
    using RadialShape = void (TFilePrinter::*)(double, double, double, double, double, double,
                                               double, double);
    using BoxShape = void (TFilePrinter::*)(double, double, double, double);
    using PointOperation = void (TFilePrinter::*)(double, double);
    using AlignedText = void (TFilePrinter::*)(std::string_view, double);
    void playRadialShape(RadialShape shape);
    void playBoxShape(BoxShape shape);
    void playAtPoint(PointOperation operation);
    void playAlignedText(AlignedText draw);
    void setFilter(bool preview, bool printer);

    TSnapshotInput input_;
    TVariableTable variables_;
    TRunValues run_;
    TOrientation pendingOrientation_ = poDefault;
    bool keepDialogSettings_ = false;

    /// What a fit depends on: the font, the recorded width and the output geometry.
    struct TFitKey {
        preview::TRPTextFont font;
        double sampleWidth = 0;
        double xdpi = 0;
        double ydpi = 0;
        double zoom = 0;
        auto operator<=>(const TFitKey& other) const {
            return std::tie(font.Name, font.CharSet, font.Bold, font.Italic, font.Underline,
                            font.StrikeOut, font.Pitch, font.Height, sampleWidth, xdpi, ydpi,
                            zoom) <=> std::tie(other.font.Name, other.font.CharSet, other.font.Bold,
                                               other.font.Italic, other.font.Underline,
                                               other.font.StrikeOut, other.font.Pitch,
                                               other.font.Height, other.sampleWidth, other.xdpi,
                                               other.ydpi, other.zoom);
        }
        bool operator==(const TFitKey&) const = default;
    };
    /// The fitted pixel height of each fit of this run (none: the font stayed as it was).
    std::map<TFitKey, std::optional<int>> fits_;
};

} // namespace snapshot
