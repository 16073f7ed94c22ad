/*
 * Parses a selection text once into a list of items and tests page numbers against that list. The
 * constructor settles the mode: an empty text leaves the item list empty and the page range
 * decides, any other text makes the range irrelevant. VisitOrder works from its arguments and the
 * reversal flag alone, and PrintOrder filters its result through IsPageSelected, so reversal
 * applies to the output too.
 */
#include "snapshot/PageSelection.h"

#include "platform/core/AnsiCase.h"
#include "platform/core/Errors.h"
#include "platform/core/IntegerText.h"
#include "platform/core/TextCodec.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace snapshot {

TPageSelection::TPageSelection(int firstPage, int lastPage, std::string_view selection)
    : firstPage_(firstPage)
    , lastPage_(lastPage)
    , useRange_(selection.empty()) {
    if (!useRange_) {
        // Looks at the whole text, not at parsed items, so an R inside an unreadable item reverses
        // the run as well.
        reversed_ = platform::upperAscii(selection).find('R') != std::string::npos;
        parse(selection);
    }
}

void TPageSelection::parse(std::string_view selection) {
    std::string token;
    std::optional<int> start;
    std::optional<std::string> badStart;
    // Closes the item collected so far. A failed range start is tested first and a plain number
    // last, and all three state variables are cleared for the next item.
    const auto endItem = [&] {
        Item item;
        const std::string upper = platform::upperAscii(token);
        if (badStart) {
            item.kind = ItemKind::Bad;
            item.badText = *badStart;
        } else if (upper.empty()) {
            // Nothing after the last dash leaves the range open; an item with no text at all stays
            // Never and selects no page.
            if (start) {
                item = Item{ItemKind::Range, *start, std::numeric_limits<int>::max(), {}};
            }
        } else if (upper == "E" || upper == "EVEN") {
            item.kind = ItemKind::Even;
        } else if (upper == "O" || upper == "ODD") {
            item.kind = ItemKind::Odd;
        } else if (upper == "A" || upper == "ALL") {
            item.kind = ItemKind::All;
        } else if (upper == "R") {
            item.kind = ItemKind::Never;
        } else if (const auto number = platform::tryStrToInt(upper)) {
            // A lone 7 becomes 7 to 7 and 1-3 becomes 1 to 3; 3-1 is kept as low 3, high 1 and
            // matches no page.
            item = Item{ItemKind::Range, start.value_or(*number), *number, {}};
        } else {
            item.kind = ItemKind::Bad;
            item.badText = upper;
        }
        items_.push_back(std::move(item));
        token.clear();
        start.reset();
        badStart.reset();
    };
    for (const char c : selection) {
        if (c == ',') {
            endItem();
        } else if (c == '-') {
            // The start of a range; a failed start fails the item before anything after it.
            if (!badStart) {
                if (token.empty()) {
                    start = 1;
                } else if (const auto number = platform::tryStrToInt(token)) {
                    start = *number;
                } else {
                    badStart = token;
                }
            }
            token.clear();
        } else {
            token += c;
        }
    }
    // The last item has no comma behind it.
    endItem();
}

bool TPageSelection::IsPageSelected(int n) const {
    if (useRange_) {
        return firstPage_ <= n && n <= lastPage_;
    }
    for (const Item& item : items_) {
        switch (item.kind) {
        case ItemKind::Never:
            break;
        case ItemKind::Even:
            if (n % 2 == 0) {
                return true;
            }
            break;
        case ItemKind::Odd:
            if (n % 2 != 0) {
                return true;
            }
            break;
        case ItemKind::All:
            return true;
        case ItemKind::Range:
            if (item.low <= n && n <= item.high) {
                return true;
            }
            break;
        case ItemKind::Bad:
            throw platform::EConvertError::invalidInteger(platform::ansiToUtf8(item.badText));
        }
    }
    return false;
}

std::vector<int> TPageSelection::VisitOrder(int first, int last, int pageCount) const {
    first = std::max(first, 1);
    // With 10 pages, last 0 and last 12 both become 10, while 4 stays.
    if (last < 1 || last >= pageCount) {
        last = pageCount;
    }
    std::vector<int> pages;
    if (first > last) {
        return pages;
    }
    pages.reserve(static_cast<std::size_t>(last) - static_cast<std::size_t>(first) + 1);
    for (int n = first; n <= last; ++n) {
        pages.push_back(n);
    }
    if (reversed_) {
        std::reverse(pages.begin(), pages.end());
    }
    return pages;
}

std::vector<int> TPageSelection::PrintOrder(int pageCount) const {
    std::vector<int> pages;
    // 0, 0 asks for the whole document.
    for (const int n : VisitOrder(0, 0, pageCount)) {
        if (IsPageSelected(n)) {
            pages.push_back(n);
        }
    }
    return pages;
}

} // namespace snapshot
