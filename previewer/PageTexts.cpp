/*
 * Replays a document's pages through a player whose canvas keeps text only, and stores the texts
 * by page. Both pageCount() and texts() start the run on demand through ensureRun(). The run then
 * stays open from page to page until one fails or the object is destroyed.
 */
#include "previewer/PageTexts.h"

#include "platform/core/TextCodec.h"
#include "preview/InputFailure.h"

#include <exception>

namespace previewer {

TPageTexts::TPageTexts(TDocumentSource source)
    : source_(std::move(source)) {
    device_.BindCanvas(&canvas_);
    player_.SetDevice(&device_);
}

TPageTexts::~TPageTexts() {
    endRun();
}

bool TPageTexts::ensureRun() {
    if (running_) {
        return true;
    }
    // A failed start is final: later calls give up here instead of showing the error again.
    if (failed_) {
        return false;
    }
    try {
        stream_ = source_.attach(player_);
        running_ = preview::BeginRunShowingInputError(player_);
    } catch (const std::exception&) {
        running_ = false;
    }
    if (!running_) {
        failed_ = true;
        return false;
    }
    // The preview's geometry at 100 %; texts do not depend on it, fitted font sizes do.
    player_.SetResolution(96, 96);
    player_.SetZoom(100);
    if (pageCount_ < 0) {
        pageCount_ = player_.PageCount();
    }
    return true;
}

void TPageTexts::endRun() {
    if (!running_) {
        return;
    }
    running_ = false;
    try {
        player_.EndRun();
    } catch (const std::exception&) {
        // The run is over either way.
    }
}

int TPageTexts::pageCount() {
    if (pageCount_ < 0 && !ensureRun()) {
        return 0;
    }
    return std::max(pageCount_, 0);
}

const std::vector<QString>& TPageTexts::texts(int n) {
    if (const auto known = pages_.find(n); known != pages_.end()) {
        return known->second;
    }
    // Entered before reading, so a page that fails is not read again; references into the map stay
    // valid as other pages are added.
    std::vector<QString>& texts = pages_[n];
    if (!ensureRun()) {
        return texts;
    }
    player_.OnTextOutput = [&texts](std::string_view text) {
        texts.push_back(QString::fromStdString(platform::ansiToUtf8(text)));
    };
    ++replayed_;
    try {
        player_.PlayPage(static_cast<std::uint16_t>(n));
    } catch (const std::exception&) {
        // A damaged page ends this run; the next page starts another.
        endRun();
    }
    // The callback refers to this page's vector, so it must not collect the next page's texts.
    player_.OnTextOutput = nullptr;
    return texts;
}

} // namespace previewer
