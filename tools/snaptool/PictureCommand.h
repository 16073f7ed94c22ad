// `snaptool picture FILE -o OUT.png [--width W] [--height H] [--background #RRGGBB]`: renders a
// BMP, ICO, EMF or WMF file alone to a PNG image.
#pragma once

#include <string>
#include <vector>

/// Runs the verb with the arguments after it; returns the exit code (0, or 1 after printing
/// the reason on stderr). Needs the libraries valmor_platform_pictures and Qt6::Gui.
int runPictureCommand(const std::vector<std::string>& args);
