/*
 * Opens a snapshot from a caller's stream, a file loaded into memory or a file left on disk,
 * decodes its header and moves between pages along the offsets stored in the page records. A run
 * is BeginRun, then GotoPage as often as needed, then EndRun. BeginRun leaves the walk on a page
 * numbered 0 whose next link is the first page record, so the first GotoPage is an ordinary step
 * forward. headerRead_ tells whether header_ and firstPageOffset_ belong to the present input, so
 * changing the input clears it.
 */
#include "snapshot/SnapshotInput.h"

#include "platform/core/Errors.h"

#include <algorithm>

namespace snapshot {

namespace {

std::string inputStreamError(const std::string& fileName) {
    std::string message(kMsgInputStreamError);
    // The message constant has to contain %s; without it find gives npos and replace throws
    // std::out_of_range.
    message.replace(message.find("%s"), 2, fileName);
    return message;
}

} // namespace

EInputStreamError::EInputStreamError(const std::string& fileName)
    : EFOpenError(inputStreamError(fileName)) {}

TSnapshotInput::~TSnapshotInput() = default;

void TSnapshotInput::requireIdle() const {
    if (running_) {
        throw platform::EReportError(std::string(kMsgAlreadyPrinting));
    }
}

void TSnapshotInput::releaseOwnedStream() {
    // The reader works on the stream, so it goes first. A caller's stream is left alone; only its
    // reader is dropped.
    reader_.reset();
    ownedStream_.reset();
}

// An attached caller's stream stays remembered through a change of mode, so returning to smUser
// needs no second AttachStream.
void TSnapshotInput::SetStreamMode(TStreamMode mode) {
    requireIdle();
    streamMode_ = mode;
    releaseOwnedStream();
    headerRead_ = false;
}

void TSnapshotInput::SetFileName(std::string fileName) {
    requireIdle();
    fileName_ = std::move(fileName);
    // A stream opened for the old name must not be read as the new one.
    releaseOwnedStream();
    headerRead_ = false;
}

void TSnapshotInput::AttachStream(platform::TStream* stream) {
    requireIdle();
    releaseOwnedStream();
    userStream_ = stream;
    if (userStream_ != nullptr) {
        userStream_->seek(0);
    }
    headerRead_ = false;
}

// A stream that is already open is reused and only rewound.
void TSnapshotInput::OpenInput() {
    platform::TStream* stream = streamMode_ == smUser ? userStream_ : ownedStream_.get();
    if (stream == nullptr) {
        if (streamMode_ == smUser) {
            throw platform::EReportError(std::string(kMsgUserStreamMissing));
        }
        // Open and read failures both become EInputStreamError, with nothing half loaded kept;
        // other exceptions pass through unchanged.
        try {
            if (streamMode_ == smMemory) {
                auto memory = std::make_unique<platform::TMemoryStream>();
                memory->loadFromFile(fileName_);
                ownedStream_ = std::move(memory);
            } else {
                ownedStream_ = std::make_unique<platform::TFileStream>(fileName_);
            }
        } catch (const platform::EFOpenError&) {
            releaseOwnedStream();
            throw EInputStreamError(fileName_);
        } catch (const platform::EReadError&) {
            releaseOwnedStream();
            throw EInputStreamError(fileName_);
        }
        stream = ownedStream_.get();
    }
    // Comparing addresses is enough, because a stream is never replaced without dropping its
    // reader too.
    if (!reader_ || &reader_->stream() != stream) {
        reader_.emplace(*stream);
    }
    stream->seek(0);
}

TSnapshotReader& TSnapshotInput::Reader() {
    if (!reader_) {
        throw platform::EReportError(std::string(kMsgNotPrinting));
    }
    return *reader_;
}

void TSnapshotInput::ReadHeader() {
    if (headerRead_) {
        return;
    }
    OpenInput();
    TSnapshotReader& in = *reader_;
    // Filled locally and stored only at the end, so a failure part way leaves header_ as it was
    // and headerRead_ false.
    TSnapshotHeader header;

    const std::uint8_t signature = in.readU8();
    switch (signature) {
    case kSignatureVersioned:
        in.setVersion(kCurrentVersion); // the version field itself has a fixed size
        header.version = in.readI16();
        break;
    case kSignature2009:
        header.version = kVersion2009;
        break;
    case kSignature1101:
        header.version = kVersion1101;
        break;
    default:
        throw platform::EReportError(std::string(kMsgUnexpectedHeaderCode));
    }
    // Has to come before the remaining fields, which the reader decodes by version.
    in.setVersion(header.version);

    if (header.version >= kVersionTitle) {
        header.Title = in.readString();
    }
    header.pageCount = in.readI16();
    header.firstPage = in.readI16();
    header.lastPage = in.readI16();
    header.pageWidth = in.readF32();
    header.pageHeight = in.readF32();
    header.unprintableLeft = in.readF32();
    header.unprintableRight = in.readF32();
    header.unprintableTop = in.readF32();
    header.unprintableBottom = in.readF32();
    header.orientation = in.readU8();

    TSnapshotPrinterSettings& printer = header.printer;
    // Older files lack these three fields and keep the defaults of TSnapshotPrinterSettings.
    if (header.version >= kVersionPageSizes) {
        printer.bin = in.readI16();
        printer.collate = in.readU8() != 0;
        printer.duplex = in.readU8();
    }
    printer.copies = in.readI16();
    printer.paperSize = in.readI16();
    printer.paperWidth = in.readI16();
    printer.paperLength = in.readI16();
    printer.outputFile = in.readString();
    // The callback must not move the stream: the offset of the first page is taken from its
    // position afterwards.
    if (expandHeaderTexts) {
        expandHeaderTexts(header);
    }

    header_ = std::move(header);
    firstPageOffset_ = in.position();
    headerRead_ = true;
}

std::uint16_t TSnapshotInput::PageCount() {
    ReadHeader();
    // The field is read as signed, so a count of 40000 arrives as -25536 and the cast restores it.
    return static_cast<std::uint16_t>(header_.pageCount);
}

void TSnapshotInput::BeginRun() {
    requireIdle();
    // Forces a fresh read even if the header was already read from this stream.
    headerRead_ = false;
    try {
        ReadHeader();
    } catch (...) {
        if (streamMode_ != smUser) {
            releaseOwnedStream();
        }
        throw;
    }
    position_ = TPagePosition{0, 0, 0, firstPageOffset_, header_.pageWidth, header_.pageHeight};
    // Set last, so a failed start leaves the input idle and BeginRun can be tried again.
    running_ = true;
}

void TSnapshotInput::EndRun() {
    running_ = false;
    if (streamMode_ != smUser) {
        releaseOwnedStream();
        headerRead_ = false;
    }
}

// position_ changes only after the whole record has been read; the stream then stands on the
// page's first drawing record.
void TSnapshotInput::readPageRecord(std::int64_t offset) {
    TSnapshotReader& in = *reader_;
    in.seekTo(offset);
    if (in.readU8() != opPageStart) {
        throwUnexpectedCode();
    }
    TPagePosition page;
    page.current = offset;
    page.previous = in.readI32();
    page.next = in.readI32();
    page.pageNumber = static_cast<std::uint16_t>(in.readI16());
    if (header_.version >= kVersionPageSizes) {
        page.pageWidth = in.readF32();
        page.pageHeight = in.readF32();
    } else {
        // Older records hold one byte here instead of a size; it is read only to step over it.
        in.readU8();
        page.pageWidth = header_.pageWidth;
        page.pageHeight = header_.pageHeight;
    }
    position_ = page;
}

// A page past either end is no failure: in a file of pages 1 to 3, asking for 5 stops on page 3.
// Callers learn where they are from PagePosition().
void TSnapshotInput::GotoPage(std::uint16_t n) {
    if (!running_ || !reader_) {
        throw platform::EReportError(std::string(kMsgNotPrinting));
    }
    if (n == position_.pageNumber) {
        // Playback may have moved the stream into the page, so the record is read again to return
        // to its start.
        readPageRecord(position_.current);
        return;
    }
    // Writers append pages in order, so a link forward points past the current record and a
    // link back before it. A link that does not is damage; following it could walk in a circle
    // for ever, so the walk refuses it.
    while (n < position_.pageNumber) {
        if (position_.previous <= 0) {
            readPageRecord(position_.current);
            return;
        }
        if (position_.previous >= position_.current) {
            throwUnexpectedCode();
        }
        readPageRecord(position_.previous);
    }
    while (n > position_.pageNumber) {
        if (position_.next <= 0) {
            readPageRecord(position_.current);
            return;
        }
        if (position_.next <= position_.current) {
            throwUnexpectedCode();
        }
        readPageRecord(position_.next);
    }
}

// Moves the input's position, so a caller has to use GotoPage again before replaying.
std::vector<std::int64_t> PageRecordBytes(TSnapshotInput& input) {
    std::vector<std::int64_t> bytes;
    try {
        const int count = input.PageCount();
        std::int64_t previous = -1;
        for (int n = 1; n <= count; ++n) {
            input.GotoPage(static_cast<std::uint16_t>(n));
            const TPagePosition& page = input.PagePosition();
            // GotoPage stays on the last page when no link follows, which shows as the same offset
            // twice.
            if (page.current == previous) {
                break; // the links end before the count does
            }
            previous = page.current;
            // A page reaches to the next page's record, the last one to the end of the stream:
            // records at 100 and 400 in 1000 bytes give 300 and 600.
            const std::int64_t end = page.next > 0 ? page.next : input.Reader().size();
            // A next link pointing backwards would give a negative size; it counts as 0, and a
            // further GotoPage refuses the link.
            bytes.push_back(std::max<std::int64_t>(0, end - page.current));
        }
    } catch (const platform::Exception&) {
        // The walk ends at the damage.
    }
    return bytes;
}

} // namespace snapshot
