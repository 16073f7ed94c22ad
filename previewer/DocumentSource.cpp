/*
 * Hands the document to a reader in one of two forms, where bytes held in memory take precedence
 * over the file name. Copies of a source share the one constant byte vector.
 */
#include "previewer/DocumentSource.h"

namespace previewer {

TDocumentSource TDocumentSource::File(std::string fileName) {
    TDocumentSource source;
    source.fileName_ = std::move(fileName);
    return source;
}

TDocumentSource TDocumentSource::Memory(const std::vector<std::uint8_t>& bytes) {
    TDocumentSource source;
    source.bytes_ = std::make_shared<const std::vector<std::uint8_t>>(bytes);
    return source;
}

std::unique_ptr<platform::TMemoryStream>
TDocumentSource::attach(snapshot::TFilePrinter& player) const {
    if (bytes_) {
        // The player gets a plain pointer while the caller receives ownership, so dropping the
        // result leaves the player with a dead stream. In file mode the result is null and there
        // is nothing to keep.
        auto stream = std::make_unique<platform::TMemoryStream>(*bytes_);
        player.SetStreamMode(snapshot::smUser);
        player.AttachStream(stream.get());
        return stream;
    }
    player.SetStreamMode(snapshot::smFile);
    player.SetFileName(fileName_);
    return nullptr;
}

std::unique_ptr<platform::TStream> TDocumentSource::openStream() const {
    if (bytes_) {
        return std::make_unique<platform::TMemoryStream>(*bytes_);
    }
    return std::make_unique<platform::TFileStream>(fileName_);
}

} // namespace previewer
