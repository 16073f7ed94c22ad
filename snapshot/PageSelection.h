// Which pages of a snapshot a print run outputs, and in which order.
//
// A selection text is a list of items separated by commas:
//   7        page 7
//   1-3      pages 1 to 3; "-4" is 1 to 4, "5-" is page 5 to the end
//   E EVEN   the even pages
//   O ODD    the odd pages
//   A ALL    every page
//   R        no page; an R anywhere in the text makes the run visit its pages last to first
// Keywords may be written in either case. An item that is neither a keyword nor a whole number
// fails with EConvertError "'<item>' is not a valid integer value" when a page is tested
// against it; items are tested in order and the first that selects the page ends the test, so
// a bad item after one that selects the page does no harm. An empty text selects the pages
// from the first to the last page of the range instead.
//
// The text is parsed once; testing a page costs one look at each item, and a range is two
// numbers, so "1-99999999" costs no more than "1-2".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace snapshot {

inline constexpr int kDefaultFirstPage = 1;
inline constexpr int kDefaultLastPage = 9999;

class TPageSelection {
public:
    TPageSelection() = default;
    /// `selection` is the page selection text (Windows-1252); when it is empty the range
    /// `firstPage`..`lastPage` applies.
    TPageSelection(int firstPage, int lastPage, std::string_view selection);

    /// Whether page `n` is to be output; fails as described above for a bad item.
    bool IsPageSelected(int n) const;

    /// Whether the run visits its pages from last to first.
    bool Reversed() const { return reversed_; }

    /// Every page a print run from `first` to `last` visits, in visiting order, for a document
    /// of `pageCount` pages: first 0 (or below) means page 1; last below 1 or not below the page
    /// count means the last page. The run replays each of them, and outputs those for which
    /// IsPageSelected holds.
    std::vector<int> VisitOrder(int first, int last, int pageCount) const;

    /// The pages of a whole run over `pageCount` pages that are output, in output order. Fails
    /// as IsPageSelected does, at the first page that meets a bad item.
    std::vector<int> PrintOrder(int pageCount) const;

private:
    enum class ItemKind { Never, Even, Odd, All, Range, Bad };
    struct Item {
        ItemKind kind = ItemKind::Never;
        int low = 0;
        int high = 0;
        std::string badText; // for ItemKind::Bad
    };

    void parse(std::string_view selection);

    int firstPage_ = kDefaultFirstPage;
    int lastPage_ = kDefaultLastPage;
    bool useRange_ = true;
    bool reversed_ = false;
    std::vector<Item> items_;
};

} // namespace snapshot
