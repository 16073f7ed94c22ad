/*
 * Holds a document as a file name or as shared bytes and hands it to an engine run or a reader;
 * whether bytes_ is set decides between the two, in attachTo and openStream alike.
 */
#include "previewer/DocumentSource.h"

namespace previewer {

TDocumentSource TDocumentSource::File(std::string fileName) {
    TDocumentSource source;
    source.fileName_ = std::move(fileName);
    return source;
}

// Copies the bytes once; copies of the source then share that one constant vector.
TDocumentSource TDocumentSource::Memory(const std::vector<std::uint8_t>& bytes) {
    TDocumentSource source;
    source.bytes_ = std::make_shared<const std::vector<std::uint8_t>>(bytes);
    return source;
}

template <typename Input>
std::unique_ptr<platform::TMemoryStream> TDocumentSource::attachTo(Input& input) const {
    if (bytes_) {
        auto stream = std::make_unique<platform::TMemoryStream>(*bytes_);
        input.SetStreamMode(snapshot::smUser);
        input.AttachStream(stream.get());
        return stream;
    }
    input.SetStreamMode(snapshot::smFile);
    input.SetFileName(fileName_);
    // Null tells the caller that there is no stream to keep alive, as the input has the file's
    // name.
    return nullptr;
}

std::unique_ptr<platform::TMemoryStream>
TDocumentSource::attach(snapshot::TFilePrinter& player) const {
    return attachTo(player);
}

std::unique_ptr<platform::TMemoryStream>
TDocumentSource::attach(snapshot::TSnapshotInput& input) const {
    return attachTo(input);
}

std::unique_ptr<platform::TStream> TDocumentSource::openStream() const {
    if (bytes_) {
        return std::make_unique<platform::TMemoryStream>(*bytes_);
    }
    return std::make_unique<platform::TFileStream>(fileName_);
}

} // namespace previewer
