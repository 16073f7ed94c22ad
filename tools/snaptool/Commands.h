// The verbs of snaptool. Each takes the arguments after the verb and gives the exit status.
#pragma once

#include <string>
#include <vector>

namespace snaptool {

using Arguments = std::vector<std::string>;

int runInfoCommand(const Arguments& args);
int runExpandCommand(const Arguments& args);
/// Renders a BMP, ICO, EMF or WMF file alone to PNG.
int runPictureCommand(const Arguments& args);
/// Prints the texts of pages as the screen preview draws them.
int runTextCommand(const Arguments& args);
/// Renders a page, or each of the selected pages, to PNG as the preview's bitmap shows it.
int runRenderCommand(const Arguments& args);
/// Plays the selected pages as a printer gets them into a PDF.
int runPdfCommand(const Arguments& args);
/// Finds the texts pages draw that match a pattern, across many snapshots.
int runGrepCommand(const Arguments& args);

} // namespace snaptool
