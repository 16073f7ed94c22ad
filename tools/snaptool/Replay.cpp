/*
 * Sets up what a replay needs before pages can be played. PreviewReplay ties a player to its
 * device and its source, and begin() starts the run before it sets resolution and zoom.
 * snapshotPageCount() goes through the same steps without the geometry, since it only reads the
 * count and ends the run.
 */
#include "tools/snaptool/Replay.h"

#include "platform/core/Errors.h"
#include "platform/gdi/FontConfiguration.h"
#include "preview/InputFailure.h"
#include "previewer/DefaultPrintout.h"
#include "tools/snaptool/SnapshotSource.h"

#include <QGuiApplication>

#include <charconv>
#include <cstdio>

namespace snaptool {

std::unique_ptr<QGuiApplication> guiApplicationIfNone() {
    if (QGuiApplication::instance() != nullptr) {
        return nullptr;
    }
    // QGuiApplication picks its platform while it is constructed, so this has to be set first; a
    // value from the user's environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // a command-line tool needs no display
    }
    // The first line on stderr is the command's own failure message; the toolkit's notes about
    // its environment (no runtime directory, ...) would take its place.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        }
    });
    platform::gdi::loadFontConfiguration();
    // QGuiApplication keeps referring to argc and argv as long as it lives, which is longer than
    // this call, hence static storage.
    static int argc = 1;
    static char name[] = "snaptool";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

std::optional<int> parseNumber(const std::string& text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12x" parses as 12 but stops before the end, and an empty text or a number too large for int
    // sets error; all give nullopt.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

PreviewReplay::PreviewReplay(const std::string& source) {
    player.SetDevice(&device);
    builtin_ = attachSource(player, source);
    // For a plain file a null stream is normal, as the player gets the file name instead.
    if (source == "--builtin" && !builtin_) {
        throw platform::EReportError(std::string(previewer::kMsgResourceMissing));
    }
}

bool PreviewReplay::begin(int dpi, int zoom) {
    if (!preview::BeginRunShowingInputError(player)) {
        return false;
    }
    // The screen preview's geometry: its resolution and zoom, no unprintable edges.
    player.SetResolution(dpi, dpi);
    player.SetZoom(zoom);
    return true;
}

std::optional<int> snapshotPageCount(const std::string& source) {
    PreviewReplay replay(source);
    if (!preview::BeginRunShowingInputError(replay.player)) {
        return std::nullopt;
    }
    const int pages = replay.player.PageCount();
    replay.player.EndRun();
    return pages;
}

} // namespace snaptool
