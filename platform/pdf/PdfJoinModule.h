// The interface of the module that joins PDF documents (PdfJoinModule.cpp, on qpdf): plain C,
// so that the module is loaded by name when it is needed and its C++ stays its own.
#pragma once

#include <cstddef>

extern "C" {

/// Receives the joined document, piece by piece.
using ValmorPdfSink = void (*)(void* context, const char* data, std::size_t size);

enum ValmorPdfJoinResult : int {
    kValmorPdfJoined = 0,
    kValmorPdfInvalid = 1, ///< a part is no readable PDF, or there is none
    kValmorPdfOutOfMemory = 2,
};

/// Joins the `count` documents `parts[i]` of `sizes[i]` bytes and passes the whole to `sink` as
/// it is written. On a failure the sink may have received the beginning of the document.
ValmorPdfJoinResult valmor_join_pdf_documents(const char* const* parts, const std::size_t* sizes,
                                              std::size_t count, ValmorPdfSink sink, void* context);

/// The module's symbol for dlsym.
inline constexpr const char* kValmorPdfJoinSymbol = "valmor_join_pdf_documents";
}
