// TReportFiler: the snapshot writer. It takes the report operations of TBaseReport and records
// them, so that a report drawn once can be replayed on any device later.
//
// What the file looks like follows from how it is read back:
// - every written page starts with the complete drawing state, so any page replays alone;
// - state records are written only when the state differs from what the page last recorded,
//   and only just before a drawing record needs it;
// - horizontal and vertical lines are collected per page and merged before they are written;
// - page links, the page count and variable placeholders are patched once known.
//
// Usage: set the output (a caller's stream or a file name) and the header settings, BeginDoc(),
// draw, NewPage(), draw, ..., EndDoc().
#pragma once

#include "platform/core/Stream.h"
#include "snapshot/DrawingOperations.h"
#include "snapshot/RPBase.h"
#include "snapshot/SnapshotInput.h"
#include "snapshot/SnapshotWriter.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace snapshot {

class TReportFiler : public TBaseReport {
public:
    TReportFiler();
    ~TReportFiler() override;

    TDestination DestinationKind() const override { return rdFile; }

    // --- Output and header (fixed during a run) -----------------------------------------------

    /// Writes into a stream the caller owns, from offset 0 (a memory stream is emptied first).
    void SetStream(platform::TStream* stream);
    /// Writes the file `path` when the run ends.
    void SetFileName(std::filesystem::path path);
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title);
    /// Pages outside first to last are left out of the file.
    int FirstPage() const { return firstPage_; }
    int LastPage() const { return lastPage_; }
    void SetPageRange(int first, int last);
    TAccuracyMethod AccuracyMethod() const { return accuracyMethod_; }
    void SetAccuracyMethod(TAccuracyMethod method);
    void SetPrinterSettings(TSnapshotPrinterSettings settings);

    /// Inches; a change during a run applies from the next page.
    double PageWidth() const { return pageWidth_; }
    double PageHeight() const { return pageHeight_; }
    void SetPageSize(double width, double height);

    // --- Run ----------------------------------------------------------------------------------

    /// Writes the header and starts page 1.
    void BeginDoc() override;
    /// Ends the last page, patches the page count and, with a file name, writes the file. After
    /// an abort the file is finished the same way with the pages written so far.
    void EndDoc() override;
    void NewPage() override;

    // --- State changes recorded as they happen ------------------------------------------------

    void SetOrientation(TOrientation orientation) override;
    void OnlyPreview() override;
    void OnlyPrinter() override;
    void AnyDestination() override;

    // --- Drawing ------------------------------------------------------------------------------

    VALMOR_REPORT_DRAWING_OPERATIONS(VALMOR_REPORT_DRAWING_OVERRIDE)
    /// Refused: a file cannot name another drawing surface.
    void CopyRect(const TPageRect& dest, std::int32_t surface, const TPageRect& source) override;
    void SendDeviceData(std::string_view data) override;
    void SendDeviceDataBlock(std::span<const std::uint8_t> data) override;
    void SelectBinByName(std::string_view name) override;

    /// Slot `index` (1 to 10) remembers the graphic written last.
    void RegisterGraphic(int index) override;
    /// The next graphic written refers to the one in slot `index` instead of carrying data.
    void ReuseGraphic(int index) override;
    void UnregisterGraphic(int index) override;

    // --- Variables ----------------------------------------------------------------------------

    /// Also records a placeholder for the variable's value unless one is pending, so that a
    /// value set later (a page total) shows where the token stands.
    std::string VariableReference(std::string_view name) override;
    /// Records the value, and fills in a pending placeholder of the variable.
    void SetVariable(std::string_view name, std::string_view value) override;

private:
    /// A record code as a type, for helpers that write one of several records.
    template <TRecordCode Code>
    using RecordTag = std::integral_constant<TRecordCode, Code>;

    struct TWrittenState;
    struct TBufferedLine;
    struct TVariableSlots;

    // Coordinates as the file holds them: inches with origin shift and scale applied.
    double fileX(double x) const;
    double fileY(double y) const;
    TPagePoint filePoint(double x, double y) const;
    TPageRect fileRect(const TPageRect& rect) const;
    double fileWidth(double width) const;

    bool onWrittenPage() const;
    void startPage();
    void endPage();
    void writeStateDump();
    void writeBrush(bool all);
    void writeFont(bool all);
    void writePen(const TPenState& pen, bool all);
    /// Brings the recorded state up to the report's before a drawing record.
    void flushState();
    /// The checks of a drawing operation and the state it needs; false when the operation is
    /// not written.
    bool beginRecord();
    /// Arc, chord and pie: bounding box and the two radial points.
    template <TRecordCode Code>
    void writeRadialShape(double x1, double y1, double x2, double y2, double x3, double y3,
                          double x4, double y4);
    std::vector<TPagePoint> filePoints(std::span<const TPagePoint> points) const;
    /// The graphic as the next record carries it: a reference when a slot was chosen for it.
    TGraphicField graphicField(const TGraphicRef& graphic);
    /// Remembers where a graphic written at `at` keeps its data, for RegisterGraphic.
    void graphicWritten(const TGraphicField& graphic, std::int64_t at);
    TPatternField patternField(const TGraphicRef& bitmap);
    void writeLine(TPagePoint from, TPagePoint to);
    void writeBufferedLines();
    template <TRecordCode Code>
    void writeTextRecord(std::string_view text, double x);
    /// Record 33 on the current line; `width` in the file's inches.
    void writeJustifiedText(std::string_view text, double left, double width);
    bool writesPositioned(std::string_view text) const;
    double measuredInches(std::string_view text);
    void writeVariableValue(std::string_view name, std::string_view value);
    void patchPlaceholder(std::int64_t at, std::string_view value);
    void finishOutput();

    TWrittenState& written();

    platform::TStream* userStream_ = nullptr;
    std::optional<std::filesystem::path> fileName_;
    std::unique_ptr<platform::TMemoryStream> fileBuffer_;
    platform::TStream* out_ = nullptr;
    std::optional<TSnapshotWriter> writer_;

    std::string title_;
    int firstPage_ = 1;
    int lastPage_ = 9999;
    TAccuracyMethod accuracyMethod_ = amAppearance;
    TSnapshotPrinterSettings printerSettings_;
    double pageWidth_ = 8.5;
    double pageHeight_ = 11;

    std::int64_t pageCountAt_ = 0;
    int pageNumber_ = 0;
    int pagesWritten_ = 0;
    std::int64_t lastPageAt_ = 0;
    bool pageOpen_ = false;

    std::unique_ptr<TWrittenState> written_;
    std::vector<TBufferedLine> lines_;
    TPagePoint lineStart_;

    std::array<std::int64_t, kMaxGraphicSlots + 1> graphicSlots_{};
    std::int64_t lastGraphicAt_ = 0;
    int reuseSlot_ = 0;

    std::unique_ptr<TVariableSlots> variableSlots_;
};

} // namespace snapshot
