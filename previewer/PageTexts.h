// The texts of a document's pages as the screen preview draws them (tokens expanded, font code
// groups removed, records meant only for printers left out): what snaptool text lists, kept per
// page once read, so that a second search of the same document reads nothing again.
#pragma once

#include "devices/RPRenderDevice.h"
#include "platform/gdi/TextSurface.h"
#include "previewer/DocumentSource.h"
#include "snapshot/PagePlayer.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace previewer {

class TPageTexts {
public:
    explicit TPageTexts(TDocumentSource source);
    ~TPageTexts();
    TPageTexts(const TPageTexts&) = delete;
    TPageTexts& operator=(const TPageTexts&) = delete;

    /// The document's page count; 0 when it cannot be read (the reason has been shown).
    int pageCount();
    /// Whether page n has been read already.
    bool has(int n) const { return pages_.contains(n); }
    /// The texts of page n (1 to pageCount) in record order; read on first use. A page that
    /// fails to replay keeps the texts drawn before the failure.
    const std::vector<QString>& texts(int n);
    /// How many pages have been replayed to read their texts.
    int pagesReplayed() const { return replayed_; }

private:
    bool ensureRun();
    void endRun();

    TDocumentSource source_;
    /// Where the pages play: it keeps texts and paints nothing, so that reading a page's texts
    /// never pays for its pixels. Declared before the device bound to it.
    platform::gdi::TextSurface canvas_{1, 1, 96, 96};
    preview::TRPRenderDevice device_;
    /// The built-in printout's copy; outlives the player, which holds it while a run is active.
    std::unique_ptr<platform::TMemoryStream> stream_;
    snapshot::TPagePlayer player_{snapshot::rdPreview};
    bool running_ = false;
    bool failed_ = false;
    int pageCount_ = -1;
    int replayed_ = 0;
    std::map<int, std::vector<QString>> pages_;
};

} // namespace previewer
