/*
 * Computes text widths by summing per-character advances measured once at a height of 600 pixels
 * and scaling the sum to the height asked for. A font is reduced to a key, the key finds or
 * creates a handler, and the handler supplies the sum. The manager's lock guards its two maps,
 * while each variable-pitch handler has its own mutex for measuring and reads finished advances
 * without it.
 */
#include "devices/RPFontManager.h"

#include "platform/gdi/FontMeasure.h"

#include <bitset>
#include <cmath>
#include <utility>
#include <vector>

namespace preview {

namespace {

platform::gdi::LogFont tableRequest(const TRPTextFont& font, bool fixed) {
    platform::gdi::LogFont request;
    // Negative, as in GDI's LOGFONT, to ask for the character height and not the cell height.
    request.height = -kFontTableHeight;
    request.weight = font.Bold ? 700 : 400;
    request.italic = font.Italic;
    request.charSet = font.CharSet;
    request.pitch = font.Pitch == 2 || fixed ? platform::gdi::FontPitch::Fixed
                    : font.Pitch == 1        ? platform::gdi::FontPitch::Variable
                                             : platform::gdi::FontPitch::Default;
    request.faceName = font.Name;
    return request;
}

std::string keyWithoutPitch(const TRPTextFont& font) {
    std::string key = font.Name + "|" + std::to_string(font.CharSet);
    if (font.Bold) {
        key += "|B";
    }
    if (font.Italic) {
        key += "|I";
    }
    return key;
}

} // namespace

TRPTrueTypeFontHandler::TRPTrueTypeFontHandler(platform::gdi::LogFont request)
    : request_(std::move(request)) {
    for (std::atomic<int>& advance : advances_) {
        advance.store(kUnmeasured, std::memory_order_relaxed);
    }
}

long long TRPTrueTypeFontHandler::TableWidth(std::string_view text) const {
    long long sum = 0;
    for (const char c : text) {
        // The cast keeps codes above 127 from becoming negative indexes where char is signed.
        std::atomic<int>& advance = advances_[static_cast<unsigned char>(c)];
        int pixels = advance.load(std::memory_order_acquire);
        if (pixels == kUnmeasured) {
            // The first gap measures every missing code of the text in one batch, so the rest of
            // the loop finds its advances ready.
            measureCodesOf(text);
            pixels = advance.load(std::memory_order_acquire);
        }
        sum += pixels;
    }
    return sum;
}

void TRPTrueTypeFontHandler::measureCodesOf(std::string_view text) const {
    const std::lock_guard guard(measuring_);
    std::bitset<256> wanted;
    std::vector<unsigned char> codes;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        // Checked again under the mutex, as another thread may have filled the entry while this
        // one waited. "Anna" asks for three codes: A, n and a.
        if (!wanted[code] && advances_[code].load(std::memory_order_relaxed) == kUnmeasured) {
            wanted[code] = true;
            codes.push_back(code);
        }
    }
    const std::vector<int> measured = platform::gdi::measureAnsiAdvances(request_, codes);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        advances_[codes[i]].store(measured[i], std::memory_order_release);
    }
}

TRPFontManager& TRPFontManager::Instance() {
    static TRPFontManager manager;
    return manager;
}

std::size_t TRPFontManager::FontCount() const {
    const std::lock_guard guard(lock_);
    return handlers_.size();
}

std::string TRPFontManager::KeyOf(const TRPTextFont& font) {
    const std::string base = keyWithoutPitch(font);
    bool fixed = font.Pitch == 2;
    if (font.Pitch == 0) {
        // The lock must be free again when KeyOf returns: handlerFor calls it first and then locks
        // the same non-recursive mutex.
        const std::lock_guard guard(lock_);
        auto known = defaultPitchFixed_.find(base);
        if (known == defaultPitchFixed_.end()) {
            const bool found = platform::gdi::findsFixedPitchFace(tableRequest(font, false));
            known = defaultPitchFixed_.emplace(base, found).first;
        }
        fixed = known->second;
    }
    return base + (fixed ? "|F" : "|V");
}

const TRPFontHandler& TRPFontManager::handlerFor(const TRPTextFont& font) {
    const std::string key = KeyOf(font);
    const std::lock_guard guard(lock_);
    auto found = handlers_.find(key);
    if (found == handlers_.end()) {
        const bool fixed = key.ends_with("|F");
        platform::gdi::LogFont request = tableRequest(font, fixed);
        std::unique_ptr<TRPFontHandler> handler;
        if (fixed) {
            const unsigned char letterA = 'A';
            // One measurement of A serves all characters here, whereas the variable-pitch handler
            // below measures nothing until a text needs it.
            handler = std::make_unique<TRPNonProportionalFontHandler>(
                platform::gdi::measureAnsiAdvances(request, {&letterA, 1}).front());
        } else {
            handler = std::make_unique<TRPTrueTypeFontHandler>(std::move(request));
        }
        found = handlers_.emplace(key, std::move(handler)).first;
    }
    // Handlers are never removed, so the reference stays valid after the lock is released.
    return *found->second;
}

int TRPFontManager::TextWidth(std::string_view text, const TRPTextFont& font) {
    if (text.empty() || font.Height <= 0) {
        return 0;
    }
    const long long sum = handlerFor(font).TableWidth(text);
    // Multiplies before dividing to keep the fraction until the end: a sum of 3000 at height 20
    // gives 3000 * 20 / 600 = 100. In the default rounding mode halves go to the even number, so
    // 2.5 becomes 2.
    return static_cast<int>(
        std::nearbyint(static_cast<double>(sum) * font.Height / kFontTableHeight));
}

} // namespace preview
