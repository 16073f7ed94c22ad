/*
 * Checks which pages a selection text picks, in what order they come, and when a malformed item
 * raises an error. Rows of text go through a selection's print order, single-page test or visit
 * order, and the result is compared with a literal list or message. Each row builds its own
 * selection, so rows do not depend on their order.
 */
#include "snapshot/PageSelection.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace {

using snapshot::TPageSelection;
using Pages = std::vector<int>;

Pages pagesFrom(int first, int last) {
    Pages pages;
    for (int n = first; n <= last; ++n) {
        pages.push_back(n);
    }
    return pages;
}

// The range 1 to 9999 counts only when the text is empty.
TPageSelection selection(const std::string& text) {
    return TPageSelection(1, 9999, text);
}

TEST(PageSelection, PrintOrderOfSelections) {
    struct Case {
        const char* text;
        int pageCount;
        Pages expected;
    };
    // Pages come out in page order, so 7,1 gives 1 then 7. R reverses that order but selects
    // nothing itself, so R alone yields no pages while an empty text yields the range. Empty items
    // are skipped, and in 1-3-5 the leading 1 has no effect.
    const Case cases[] = {
        {"1-3,7", 10, {1, 2, 3, 7}},
        {"7,1", 8, {1, 7}},
        {"ODD", 6, {1, 3, 5}},
        {"odd", 6, {1, 3, 5}},
        {"o", 6, {1, 3, 5}},
        {"Even", 6, {2, 4, 6}},
        {"E", 5, {2, 4}},
        {"ALL", 4, {1, 2, 3, 4}},
        {"a", 4, {1, 2, 3, 4}},
        {"2-", 5, {2, 3, 4, 5}},
        {"-4", 6, {1, 2, 3, 4}},
        {"-", 3, {1, 2, 3}},
        {"5-3", 6, {}},
        {"1-3-5", 6, {3, 4, 5}},
        {",,3,", 6, {3}},
        {" 3", 6, {3}},
        {"1-99999999", 4, {1, 2, 3, 4}},
        {"0,9", 4, {}},
        {"1-5,R", 8, {5, 4, 3, 2, 1}},
        {"r,e", 6, {6, 4, 2}},
        {"R", 3, {}},
        {"", 3, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selection(c.text).PrintOrder(c.pageCount), c.expected) << c.text;
    }
}

TEST(PageSelection, EmptyTextUsesTheRange) {
    EXPECT_EQ(TPageSelection(2, 4, "").PrintOrder(6), (Pages{2, 3, 4}));
    // A backward range selects nothing; it does not mean reverse order.
    EXPECT_EQ(TPageSelection(3, 2, "").PrintOrder(6), Pages{});
    EXPECT_EQ(TPageSelection().PrintOrder(10001), pagesFrom(1, 9999))
        << "pages beyond 9999 are not selected";
    EXPECT_FALSE(TPageSelection(2, 4, "").Reversed());
    EXPECT_EQ(TPageSelection(2, 4, "3").PrintOrder(6), Pages{3}) << "a text replaces the range";
}

TEST(PageSelection, BadItemsFailWhenTheTestReachesThem) {
    struct Case {
        const char* text;
        int page;
        std::optional<bool> selected; // nothing: fails with `message`
        const char* message;
    };
    // Items are tried from left to right until one matches, so 1-3,x accepts page 2 but fails at
    // page 4. Messages quote a single item in capitals but a range bound as typed: 'X' for x, 'x'
    // for x-3.
    const Case cases[] = {
        {"1-3,x", 2, true, ""},
        {"1-3,x", 4, std::nullopt, "'X' is not a valid integer value"},
        {"x", 1, std::nullopt, "'X' is not a valid integer value"},
        {"2,ev", 2, true, ""},
        {"2,ev", 3, std::nullopt, "'EV' is not a valid integer value"},
        {"3 ", 3, std::nullopt, "'3 ' is not a valid integer value"},
        {"1 - 3", 2, std::nullopt, "'1 ' is not a valid integer value"},
        {" odd", 1, std::nullopt, "' ODD' is not a valid integer value"},
        {"x-3", 1, std::nullopt, "'x' is not a valid integer value"},
        {"2-x-3", 1, std::nullopt, "'x' is not a valid integer value"},
        {"1,x-3", 1, true, ""},
        {"99999999999", 1, std::nullopt, "'99999999999' is not a valid integer value"},
        {"ERR", 1, std::nullopt, "'ERR' is not a valid integer value"},
        {"\xE9t\xE9", 1, std::nullopt, "'\xC3\xA9T\xC3\xA9' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        // Built outside the try block, because bad text must not throw until a page is tested.
        const TPageSelection parsed = selection(c.text);
        // Asks whether a result is expected, not whether it is true.
        if (c.selected) {
            EXPECT_EQ(parsed.IsPageSelected(c.page), *c.selected) << c.text;
            continue;
        }
        try {
            parsed.IsPageSelected(c.page);
            ADD_FAILURE() << "no failure for " << c.text << " at page " << c.page;
        } catch (const platform::EConvertError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.text;
        }
    }
    // Page 3 matches neither 1 nor 2 and reaches x; with two pages nothing does.
    EXPECT_THROW(selection("1-2,x").PrintOrder(5), platform::EConvertError);
    EXPECT_EQ(selection("1-2,x").PrintOrder(2), (Pages{1, 2}));
}

TEST(PageSelection, VisitOrderOfARun) {
    struct Case {
        const char* text;
        int first;
        int last;
        int pageCount;
        Pages expected;
    };
    // A first page below 1 becomes 1, and a last page of 0 or past the end becomes the page count.
    // The text gives only the direction: 1,R over 2 to 4 visits 4, 3, 2.
    const Case cases[] = {
        {"", 0, 0, 5, {1, 2, 3, 4, 5}},
        {"", 2, 3, 5, {2, 3}},
        {"", 2, 0, 5, {2, 3, 4, 5}},
        {"", 1, 9, 5, {1, 2, 3, 4, 5}},
        {"", 1, 5, 5, {1, 2, 3, 4, 5}},
        {"", -3, 2, 5, {1, 2}},
        {"", 3, 2, 5, {}},
        {"", 0, 0, 0, {}},
        {"1,R", 2, 4, 5, {4, 3, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selection(c.text).VisitOrder(c.first, c.last, c.pageCount), c.expected)
            << c.text << " " << c.first << ".." << c.last << " of " << c.pageCount;
    }
}

} // namespace
