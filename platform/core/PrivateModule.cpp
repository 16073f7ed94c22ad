/*
 * Looks for a module beside the running program, then at its built location if the program runs
 * inside the build tree, and returns the first symbol found.
 */
#include "platform/core/PrivateModule.h"

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {

namespace {

std::filesystem::path executableFolder() {
    std::error_code error;
    // The error-code form does not throw for an unreadable link; the empty folder then yields no
    // candidates and the caller gets null.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

std::vector<std::filesystem::path> candidates(const PrivateModule& module) {
    const std::filesystem::path folder = executableFolder();
    if (folder.empty()) {
        return {};
    }
    std::vector<std::filesystem::path> found{folder / module.fromProgram};
    const std::filesystem::path buildTree = module.buildTree;
    // Paths are compared by whole components: for build tree /a/b, folder /a/b/bin matches but
    // /a/bc does not.
    const auto [end, unused] =
        std::mismatch(buildTree.begin(), buildTree.end(), folder.begin(), folder.end());
    if (end == buildTree.end()) {
        found.emplace_back(module.built);
    }
    return found;
}

} // namespace

void* loadPrivateModuleSymbol(const PrivateModule& module, const char* symbol) {
    for (const std::filesystem::path& candidate : candidates(module)) {
        // RTLD_NOW makes unresolved functions fail here, so the next candidate still gets its
        // turn.
        void* loaded = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (loaded == nullptr) {
            continue;
        }
        if (void* found = dlsym(loaded, symbol)) {
            return found; // the module stays loaded for the program's life
        }
        dlclose(loaded);
    }
    return nullptr;
}

} // namespace platform
