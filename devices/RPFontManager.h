// TRPFontManager: text widths on the screen from per-font width tables instead of device
// measurements.
//
// Each distinct font (name, character set, bold, italic, pitch) is measured at a character
// height of 600 pixels, each code once when a text first uses it, and kept until the program
// ends; a text's width at any height is then a sum over its bytes scaled from 600 pixels.
// Underline, strike-out, superscript, subscript and rotation do not change widths and are
// not part of the key.
//
// One manager serves the whole program; its lookup is guarded by a lock so that measuring
// from more than one thread is safe.
#pragma once

#include "devices/RPDevice.h"
#include "platform/gdi/GdiTypes.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace preview {

/// The character height the width tables are measured at.
inline constexpr int kFontTableHeight = 600;

/// Widths of one font at FontTableHeight pixels.
class TRPFontHandler {
public:
    virtual ~TRPFontHandler() = default;
    /// Sum of the advances of the text's bytes (Windows-1252) at FontTableHeight pixels.
    virtual long long TableWidth(std::string_view text) const = 0;
};

/// A variable-pitch font: the advance of each of the 256 character codes, each measured when
/// a text first needs it. Texts may be measured from several threads at once.
class TRPTrueTypeFontHandler final : public TRPFontHandler {
public:
    /// `request` is the font at FontTableHeight pixels.
    explicit TRPTrueTypeFontHandler(platform::gdi::LogFont request);
    long long TableWidth(std::string_view text) const override;

private:
    static constexpr int kUnmeasured = -1;
    /// Measures the codes of `text` not measured yet.
    void measureCodesOf(std::string_view text) const;

    platform::gdi::LogFont request_;
    mutable std::array<std::atomic<int>, 256> advances_;
    mutable std::mutex measuring_;
};

/// A fixed-pitch font: every character is as wide as the letter A.
class TRPNonProportionalFontHandler final : public TRPFontHandler {
public:
    explicit TRPNonProportionalFontHandler(int advanceOfA)
        : advance_(advanceOfA) {}
    long long TableWidth(std::string_view text) const override {
        return static_cast<long long>(text.size()) * advance_;
    }

private:
    int advance_;
};

class TRPFontManager {
public:
    /// The program's manager.
    static TRPFontManager& Instance();

    /// Width of `text` in pixels in `font` at its pixel height, rounded. Needs a
    /// QGuiApplication the first time a font is measured.
    int TextWidth(std::string_view text, const TRPTextFont& font);

    /// The key a font's table is kept under: name, "|", character set number, then "|B" for
    /// bold, "|I" for italic, and "|V" for variable or "|F" for fixed pitch. A font of default
    /// pitch takes the pitch of the face the font matching finds.
    std::string KeyOf(const TRPTextFont& font);

    /// Number of fonts measured so far.
    std::size_t FontCount() const;

private:
    TRPFontManager() = default;
    const TRPFontHandler& handlerFor(const TRPTextFont& font);

    mutable std::mutex lock_;
    std::map<std::string, std::unique_ptr<TRPFontHandler>, std::less<>> handlers_;
    /// Whether a face of default pitch turned out fixed, by the key without its pitch part.
    std::map<std::string, bool, std::less<>> defaultPitchFixed_;
};

} // namespace preview
