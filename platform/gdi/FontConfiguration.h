// The system's font configuration, loaded for the font matching ahead of the toolkit.
#pragma once

namespace platform::gdi {

/// Loads the system's font configuration (its main file and everything that file includes, as
/// the font library's own start-up does) and makes it the library's current one, so that the
/// toolkit finds it ready. The library's own start-up also parses every template of its
/// configuration folder, applied or not, only to describe them: about a quarter of its time,
/// and nothing the matching uses.
///
/// Call it once at program start, before the toolkit touches fonts; later calls do nothing.
/// Where the configuration cannot be loaded, or names no cache folder, it leaves the start-up
/// to the library, which then reports and falls back as usual.
void loadFontConfiguration();

} // namespace platform::gdi
