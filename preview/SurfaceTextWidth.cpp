#include "preview/SurfaceTextWidth.h"

#include "platform/core/TextCodec.h"
#include "platform/gdi/Surface.h"

#include <algorithm>
#include <string>
#include <thread>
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

/// Everything a width depends on but the text, as one key.
std::string fontKey(const platform::gdi::Surface& surface, const TRPTextFont& font) {
    std::string key = typeid(surface).name();
    key += '\0';
    key += font.Name;
    key += '\0';
    key += std::to_string(font.CharSet) + ',' + std::to_string(font.Pitch) + ',' +
           std::to_string(std::max(1, font.Height)) + (font.Bold ? "B" : "") +
           (font.Italic ? "I" : "") + (font.Underline ? "U" : "") + (font.StrikeOut ? "S" : "");
    key += '\0';
    return key;
}

class WidthMemory {
public:
    int width(platform::gdi::Surface& surface, std::string_view text, const TRPTextFont& font) {
        std::string key = fontKey(surface, font);
        const std::size_t fontPart = key.size();
        key.append(text);
        if (const auto known = widths_.find(key); known != widths_.end()) {
            return known->second;
        }
        auto made = fonts_.find(key.substr(0, fontPart));
        if (made == fonts_.end()) {
            if (fonts_.size() >= kMaxFonts) {
                fonts_.clear();
            }
            made =
                fonts_.emplace(key.substr(0, fontPart), surface.createFont(requestFor(font))).first;
        }
        if (!made->second) {
            return 0;
        }
        const platform::gdi::FontPtr previous = surface.font();
        surface.selectFont(made->second);
        const int width = surface.textExtent(platform::ansiToUtf8(text)).cx;
        surface.selectFont(previous);
        if (widths_.size() >= kMaxWidths) {
            widths_.clear();
        }
        widths_.emplace(std::move(key), width);
        return width;
    }

private:
    std::unordered_map<std::string, platform::gdi::FontPtr> fonts_;
    std::unordered_map<std::string, int> widths_;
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
