#include "devices/SurfaceTextWidth.h"

#include "platform/core/TextCodec.h"
#include "platform/gdi/Surface.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace preview {

namespace {

// Bounds of the memory; when one is reached that part starts again empty.
constexpr std::size_t kMaxFonts = 256;
constexpr std::size_t kMaxWidths = 1 << 16;

platform::gdi::LogFont requestFor(const TRPTextFont& font) {
    platform::gdi::LogFont request;
    request.height = -std::max(1, font.Height);
    request.weight = font.Bold ? 700 : 400;
    request.italic = font.Italic;
    request.underline = font.Underline;
    request.strikeOut = font.StrikeOut;
    request.charSet = font.CharSet;
    request.pitch = font.Pitch == 2   ? platform::gdi::FontPitch::Fixed
                    : font.Pitch == 1 ? platform::gdi::FontPitch::Variable
                                      : platform::gdi::FontPitch::Default;
    request.faceName = font.Name;
    return request;
}

/// Everything a width depends on but the text.
struct FontIdentity {
    std::type_index surface;
    TRPTextFont font; // its height at least one pixel, as measured
    friend bool operator==(const FontIdentity&, const FontIdentity&) = default;
};

struct FontIdentityHash {
    std::size_t operator()(const FontIdentity& id) const {
        const TRPTextFont& f = id.font;
        const std::size_t flags = std::size_t{f.CharSet} | std::size_t{f.Pitch} << 8 |
                                  std::size_t{f.Bold} << 16 | std::size_t{f.Italic} << 17 |
                                  std::size_t{f.Underline} << 18 | std::size_t{f.StrikeOut} << 19;
        std::size_t hash = std::hash<std::string>{}(f.Name);
        for (const std::size_t part : {id.surface.hash_code(), std::size_t(f.Height), flags}) {
            hash = hash * 31 + part;
        }
        return hash;
    }
};

/// Texts looked up by view, without making a string of each.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

class WidthMemory {
public:
    int width(platform::gdi::Surface& surface, std::string_view text, const TRPTextFont& font) {
        FontIdentity id{typeid(surface), font};
        id.font.Height = std::max(1, font.Height);
        Measured& measured = measuredFor(surface, id);
        if (const auto known = measured.widths.find(text); known != measured.widths.end()) {
            return known->second;
        }
        if (!measured.font) {
            return 0;
        }
        const platform::gdi::FontPtr previous = surface.font();
        surface.selectFont(measured.font);
        const int width = surface.textExtent(platform::ansiToUtf8(text)).cx;
        surface.selectFont(previous);
        if (widthCount_ >= kMaxWidths) {
            for (auto& [unused, each] : fonts_) {
                each.widths.clear();
            }
            widthCount_ = 0;
        }
        measured.widths.emplace(text, width);
        ++widthCount_;
        return width;
    }

private:
    struct Measured {
        platform::gdi::FontPtr font;
        std::unordered_map<std::string, int, TextHash, std::equal_to<>> widths;
    };

    /// The font's memory, made on first use.
    Measured& measuredFor(platform::gdi::Surface& surface, const FontIdentity& id) {
        if (const auto found = fonts_.find(id); found != fonts_.end()) {
            return found->second;
        }
        if (fonts_.size() >= kMaxFonts) {
            fonts_.clear();
            widthCount_ = 0;
        }
        return fonts_.emplace(id, Measured{surface.createFont(requestFor(id.font)), {}})
            .first->second;
    }

    std::unordered_map<FontIdentity, Measured, FontIdentityHash> fonts_;
    std::size_t widthCount_ = 0;
};

// Static initialisation runs on the thread that runs main().
const std::thread::id kProgramThread = std::this_thread::get_id();

/// The calling thread's memory: a font is never used by two threads at once, and workers
/// measuring at the same time do not wait for each other.
WidthMemory& memoryOfThisThread() {
    if (std::this_thread::get_id() == kProgramThread) {
        // Never destroyed: the fonts it holds must not outlive the toolkit at exit.
        static WidthMemory& memory = *new WidthMemory;
        return memory;
    }
    // A worker's fonts go with the worker, while the toolkit is still there.
    thread_local WidthMemory memory;
    return memory;
}

} // namespace

int SurfaceTextWidth(platform::gdi::Surface& surface, std::string_view text,
                     const TRPTextFont& font) {
    return memoryOfThisThread().width(surface, text, font);
}

} // namespace preview
