// The input side of the playback engine: where a snapshot comes from, its header, and the walk
// from page to page along the page links.
//
// The playback engine owns one of these; the command-line tools use it alone. It follows the
// links of the file and never scans it, so reaching a page costs one seek per page passed over.
#pragma once

#include "platform/core/Errors.h"
#include "platform/core/Stream.h"
#include "snapshot/RPDefine.h"
#include "snapshot/SnapshotReader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace snapshot {

/// The input of a run could not be opened or read: the input-stream message naming the file.
/// The engine only throws it; whoever began the run decides whether the user sees it.
class EInputStreamError final : public platform::EFOpenError {
public:
    explicit EInputStreamError(const std::string& fileName);
};

/// Printer settings recorded by the writer. The reader keeps them; whether they are applied to
/// a printer is the engine's decision (they are not when the user chose settings in a dialog).
struct TSnapshotPrinterSettings {
    std::int16_t bin = 265;
    bool collate = false;
    std::uint8_t duplex = dupSimplex;
    std::int16_t copies = 1;
    std::int16_t paperSize = 1;
    std::int16_t paperWidth = 0;
    std::int16_t paperLength = 0;
    std::string outputFile;
};

struct TSnapshotHeader {
    int version = 0;
    std::string Title = std::string(kDefaultTitle);
    std::int16_t pageCount = 0;
    std::int16_t firstPage = 1;
    std::int16_t lastPage = 9999;
    /// Inches, as the header gives them; each page's own size is its position's.
    double pageWidth = 8.5;
    double pageHeight = 11;
    double unprintableLeft = 0;
    double unprintableRight = 0;
    double unprintableTop = 0;
    double unprintableBottom = 0;
    std::uint8_t orientation = poDefault;
    TSnapshotPrinterSettings printer;
};

/// The page the reader stands on, exactly as the last page record read holds it.
struct TPagePosition {
    std::uint16_t pageNumber = 0;
    std::int64_t current = 0;
    std::int64_t previous = 0;
    std::int64_t next = 0;
    /// Inches: the page record's size (files of version 2000 and later), else the header's.
    double pageWidth = 8.5;
    double pageHeight = 11;
};

class TSnapshotInput {
public:
    TSnapshotInput() = default;
    ~TSnapshotInput();
    TSnapshotInput(const TSnapshotInput&) = delete;
    TSnapshotInput& operator=(const TSnapshotInput&) = delete;

    TStreamMode StreamMode() const { return streamMode_; }
    /// Refused while a run is active.
    void SetStreamMode(TStreamMode mode);

    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string fileName);

    /// Reads a caller-owned stream in smUser mode; it is rewound and never freed. Refused while
    /// a run is active. Passing nullptr detaches it.
    void AttachStream(platform::TStream* stream);

    /// Makes the input ready at offset 0. A file that cannot be opened or read fails with
    /// EInputStreamError; smUser without a stream fails.
    void OpenInput();

    /// Reads the header once per input, opening the input first.
    void ReadHeader();
    bool HeaderRead() const { return headerRead_; }

    const TSnapshotHeader& SnapshotHeader() const { return header_; }
    const TPagePosition& PagePosition() const { return position_; }

    /// The header's page count (reading the header first), as the unsigned 16-bit number that
    /// page numbers are.
    std::uint16_t PageCount();

    /// Starts a run: reads the header afresh and puts the walk before page 1. Fails as
    /// OpenInput does when the input cannot be opened.
    void BeginRun();
    /// Ends the run and releases the stream unless the caller owns it.
    void EndRun();
    bool Running() const { return running_; }

    /// Positions the stream on the first drawing record of page `n` by walking the page links
    /// from the current page.
    void GotoPage(std::uint16_t n);

    /// The primitives over the input, at the version of its header.
    TSnapshotReader& Reader();

    /// Applied to the header's texts (the title and the output file name) once the whole header
    /// has been read, so that they may ask for what comes after them in the file (the page
    /// count); the engine installs its token expansion here.
    std::function<void(TSnapshotHeader&)> expandHeaderTexts;

private:
    void requireIdle() const;
    void releaseOwnedStream();
    void readPageRecord(std::int64_t offset);

    TStreamMode streamMode_ = smMemory;
    std::string fileName_;
    platform::TStream* userStream_ = nullptr;
    std::unique_ptr<platform::TStream> ownedStream_;
    std::optional<TSnapshotReader> reader_;
    bool headerRead_ = false;
    bool running_ = false;
    std::int64_t firstPageOffset_ = 0;
    TSnapshotHeader header_;
    TPagePosition position_;
};

/// The bytes of the records of each page `input` (running) holds, in order: the walk along the
/// page links from page 1 to the header's count that a run over every page makes, ending where
/// the links end. Damage ends it too, without a failure: a run meets it again where it lies.
std::vector<std::int64_t> PageRecordBytes(TSnapshotInput& input);

} // namespace snapshot
