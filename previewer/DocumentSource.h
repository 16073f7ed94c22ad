// The document on display, as a side job of the window (search, thumbnails, Save as PDF) reads
// it with an engine run of its own: the file the preview reads, or a copy of the built-in
// printout, so that the preview's own stream position is never touched.
#pragma once

#include "platform/core/Stream.h"
#include "snapshot/RPFPrint.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace previewer {

class TDocumentSource {
public:
    TDocumentSource() = default;
    static TDocumentSource File(std::string fileName);
    static TDocumentSource Memory(const std::vector<std::uint8_t>& bytes);

    bool empty() const { return fileName_.empty() && !bytes_; }
    const std::string& fileName() const { return fileName_; }

    /// Points `player` (no run active) at the document. For the built-in printout the returned
    /// stream holds it and must outlive the player's runs.
    std::unique_ptr<platform::TMemoryStream> attach(snapshot::TFilePrinter& player) const;
    /// The same for a reader of the input alone.
    std::unique_ptr<platform::TMemoryStream> attach(snapshot::TSnapshotInput& input) const;
    /// A stream of the document of its own, for a reader on another thread: the file opened
    /// (failing with EFOpenError) or the bytes copied.
    std::unique_ptr<platform::TStream> openStream() const;

private:
    template <typename Input>
    std::unique_ptr<platform::TMemoryStream> attachTo(Input& input) const;

    std::string fileName_;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

} // namespace previewer
