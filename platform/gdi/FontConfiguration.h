// The system's font configuration, loaded for the font matching ahead of the toolkit.
#pragma once

namespace platform::gdi {

/// Loads the system's font configuration and makes it the library's current one, so that the
/// toolkit finds it ready. Where the system's configuration is still the one the distilled
/// rules (scripts/distill-font-rules) were taken from, those are loaded: one document without
/// comments, in place of some fifty files, and without the rules for other scripts than Latin;
/// parsing them was a tenth of a page's start. Elsewhere it loads the main file and everything
/// that includes, as the library's own start-up does, but not the templates of the
/// configuration folder that the library's start-up parses only to describe them.
///
/// Call it once at program start, before the toolkit touches fonts; later calls do nothing.
/// Where the configuration cannot be loaded, or names no cache folder, it leaves the start-up
/// to the library, which then reports and falls back as usual.
void loadFontConfiguration();

/// Whether loadFontConfiguration loaded the distilled rules.
bool loadedDistilledFontRules();

} // namespace platform::gdi
