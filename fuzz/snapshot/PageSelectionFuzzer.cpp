// Parses arbitrary page selection text and asks it about every page of a document whose page
// count comes from the first two bytes: the answers must be pages of the document in visiting
// order, or the conversion error of a bad item.
#include "platform/core/Errors.h"
#include "snapshot/PageSelection.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const int pageCount = data[0] | (data[1] << 8);
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    const snapshot::TPageSelection selection(1, 9999, text);
    try {
        const auto pages = selection.PrintOrder(pageCount);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const bool inDocument = pages[i] >= 1 && pages[i] <= pageCount;
            const bool inOrder = i == 0 || (selection.Reversed() ? pages[i] < pages[i - 1]
                                                                 : pages[i] > pages[i - 1]);
            if (!inDocument || !inOrder) {
                std::abort();
            }
        }
    } catch (const platform::EConvertError&) {
    }
    for (const int n : {INT_MIN, -1, 0, INT_MAX}) {
        try {
            selection.IsPageSelected(n);
        } catch (const platform::EConvertError&) {
        }
    }
    return 0;
}
