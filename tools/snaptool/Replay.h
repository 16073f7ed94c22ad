// What the replaying verbs share: a Qt application for fonts, and a page player over a
// snapshot file or the built-in printout, playing as the screen preview does.
#pragma once

#include "devices/RPRenderDevice.h"
#include "platform/core/Stream.h"
#include "snapshot/PagePlayer.h"

#include <memory>
#include <optional>
#include <string>

class QGuiApplication;

namespace snaptool {

/// A Qt application while the command runs, unless the caller has one already. Without a
/// display the offscreen platform is used.
std::unique_ptr<QGuiApplication> guiApplicationIfNone();

/// Parses a page number, resolution or zoom argument; nullopt unless it is a whole number
/// from `low` to `high`.
std::optional<int> parseNumber(const std::string& text, int low, int high);

/// A player on a render device, with its input: `source` is a file name or "--builtin".
class PreviewReplay {
public:
    explicit PreviewReplay(const std::string& source);

    /// Starts the run at the given screen resolution and zoom; false when the input cannot be
    /// opened (the message is already on stderr).
    bool begin(int dpi, int zoom);

    preview::TRPRenderDevice device;
    snapshot::TPagePlayer player{snapshot::rdPreview};

private:
    std::unique_ptr<platform::TMemoryStream> builtin_;
};

/// The pages of the snapshot `source` (a file name or "--builtin"); nullopt when it cannot be
/// opened (the message is already on stderr).
std::optional<int> snapshotPageCount(const std::string& source);

} // namespace snaptool
