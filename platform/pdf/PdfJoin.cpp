/*
 * Hands the joining to a separately loaded module through its one C function and turns the result
 * codes into exceptions. Both overloads end in that call, the string one by collecting the pieces
 * in order.
 */
#include "platform/pdf/PdfJoin.h"

#include "platform/core/Errors.h"
#include "platform/core/PrivateModule.h"
#include "platform/pdf/PdfJoinModule.h"

#include <vector>

namespace platform {

namespace {

using JoinFunction = decltype(&valmor_join_pdf_documents);

JoinFunction loadJoin() {
    // Looked up once. A null result is kept too, so a module installed later is found only by the
    // next run.
    static const auto join = reinterpret_cast<JoinFunction>(loadPrivateModuleSymbol(
        {VALMOR_PDF_JOIN_FROM_PROGRAM, VALMOR_PDF_JOIN_BUILT, VALMOR_BUILD_TREE},
        kValmorPdfJoinSymbol));
    return join;
}

} // namespace

bool canJoinPdfDocuments() {
    return loadJoin() != nullptr;
}

void joinPdfDocuments(const std::vector<std::string_view>& parts,
                      const std::function<void(std::string_view)>& write) {
    const JoinFunction join = loadJoin();
    if (join == nullptr) {
        throw EReportError("PDF documents cannot be joined here");
    }
    // The C interface takes parallel arrays of addresses and sizes. No document bytes are copied,
    // so `parts` must stay valid until the join returns.
    std::vector<const char*> data;
    std::vector<std::size_t> sizes;
    data.reserve(parts.size());
    sizes.reserve(parts.size());
    for (const std::string_view part : parts) {
        data.push_back(part.data());
        sizes.push_back(part.size());
    }
    struct Output {
        const std::function<void(std::string_view)>& write;
    } output{write};
    // Without captures the lambda converts to a plain function pointer; `write` therefore travels
    // through the context.
    const auto sink = [](void* context, const char* bytes, std::size_t size) {
        static_cast<Output*>(context)->write({bytes, size});
    };
    switch (join(data.data(), sizes.data(), parts.size(), sink, &output)) {
    case kValmorPdfJoined:
        return;
    case kValmorPdfOutOfMemory:
        throw EOutOfMemory();
    default:
        throw EReportError("Invalid PDF document");
    }
}

std::string joinPdfDocuments(const std::vector<std::string_view>& parts) {
    std::string whole;
    joinPdfDocuments(parts, [&whole](std::string_view piece) { whole.append(piece); });
    return whole;
}

} // namespace platform
