#include "platform/pdf/PdfJoin.h"

#include "platform/core/Errors.h"
#include "platform/pdf/PdfJoinModule.h"

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {

namespace {

using JoinFunction = decltype(&valmor_join_pdf_documents);

std::filesystem::path executableFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

/// Where the module may be: beside the installed program, and in the build tree for a program
/// that runs from there (never for an installed one: that folder is no part of it).
std::vector<std::filesystem::path> moduleCandidates() {
    const std::filesystem::path folder = executableFolder();
    if (folder.empty()) {
        return {};
    }
    std::vector<std::filesystem::path> candidates{folder / VALMOR_PDF_JOIN_FROM_PROGRAM};
    const std::filesystem::path buildTree = VALMOR_BUILD_TREE;
    const auto [end, unused] =
        std::mismatch(buildTree.begin(), buildTree.end(), folder.begin(), folder.end());
    if (end == buildTree.end()) {
        candidates.emplace_back(VALMOR_PDF_JOIN_BUILT);
    }
    return candidates;
}

JoinFunction loadJoin() {
    static const JoinFunction join = []() -> JoinFunction {
        for (const std::filesystem::path& candidate : moduleCandidates()) {
            void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr) {
                continue;
            }
            if (void* symbol = dlsym(module, kValmorPdfJoinSymbol)) {
                return reinterpret_cast<JoinFunction>(symbol); // loaded for the program's life
            }
            dlclose(module);
        }
        return nullptr;
    }();
    return join;
}

} // namespace

bool canJoinPdfDocuments() {
    return loadJoin() != nullptr;
}

std::string joinPdfDocuments(const std::vector<std::string_view>& parts) {
    const JoinFunction join = loadJoin();
    if (join == nullptr) {
        throw EReportError("PDF documents cannot be joined here");
    }
    std::vector<const char*> data;
    std::vector<std::size_t> sizes;
    data.reserve(parts.size());
    sizes.reserve(parts.size());
    for (const std::string_view part : parts) {
        data.push_back(part.data());
        sizes.push_back(part.size());
    }
    std::string whole;
    const auto append = [](void* context, const char* bytes, std::size_t size) {
        static_cast<std::string*>(context)->append(bytes, size);
    };
    switch (join(data.data(), sizes.data(), parts.size(), append, &whole)) {
    case kValmorPdfJoined:
        return whole;
    case kValmorPdfOutOfMemory:
        throw EOutOfMemory();
    default:
        throw EReportError("Invalid PDF document");
    }
}

} // namespace platform
