// Modules the programs ship for one feature each and load by name when that feature is used, so
// that the libraries behind it stay out of every other run.
#pragma once

namespace platform {

/// Where a private module is.
struct PrivateModule {
    /// For the installed programs: relative to the running program's folder.
    const char* fromProgram;
    /// For a program that runs from the build tree `buildTree`: the module as built there (never
    /// for an installed program: that folder is no part of it).
    const char* built;
    const char* buildTree;
};

/// Loads the module and returns its `symbol`, the module staying loaded for the program's
/// life; null when neither place holds a module with that symbol.
void* loadPrivateModuleSymbol(const PrivateModule& module, const char* symbol);

} // namespace platform
