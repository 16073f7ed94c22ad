// The buffer an answer arrives in, against answers that never end.
#include "assignment_api/AnswerBody.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

namespace assignment {
namespace {

struct EndlessCase {
    std::size_t bound;
    std::size_t piece;
};

void PrintTo(const EndlessCase& row, std::ostream* out) {
    *out << "bound " << row.bound << ", pieces of " << row.piece;
}

class AnswerBodyTest : public testing::TestWithParam<EndlessCase> {};

TEST_P(AnswerBodyTest, AnEndlessAnswerNeverCostsMoreThanTheBound) {
    const auto [bound, pieceSize] = GetParam();
    const std::string piece(pieceSize, 'x');
    AnswerBody body(bound);
    // One piece more than the bound holds, should the body take them all.
    const std::size_t most = bound / pieceSize + 2;
    std::size_t taken = 0;
    for (; taken < most; ++taken) {
        const std::size_t sizeBefore = body.size();
        const std::size_t capacityBefore = body.capacity();
        if (!body.append(piece)) {
            EXPECT_EQ(body.size(), sizeBefore);
            break;
        }
        EXPECT_LE(body.capacity(), bound);
        if (body.capacity() != capacityBefore) {
            // While a buffer grows, the text copied lives twice.
            EXPECT_LE(2 * sizeBefore, bound) << "growing from " << capacityBefore;
        }
    }
    EXPECT_EQ(taken, bound / pieceSize);
    EXPECT_EQ(body.take(), std::string(taken * pieceSize, 'x'));
}

INSTANTIATE_TEST_SUITE_P(Bounds, AnswerBodyTest,
                         testing::Values(EndlessCase{1000, 7}, EndlessCase{1000, 1000},
                                         EndlessCase{std::size_t{1} << 20, 16384},
                                         EndlessCase{(std::size_t{3} << 20) + 1, 16384},
                                         EndlessCase{(std::size_t{5} << 20) - 3, 1000},
                                         EndlessCase{std::size_t{8} << 20, 65536}));

TEST(AnswerBody, AnAnswerOfAnnouncedSizeIsReadIntoOneBufferOfThatSize) {
    constexpr std::size_t kAnnounced = (std::size_t{3} << 20) + 5;
    AnswerBody body(std::size_t{1} << 30);
    body.expect(kAnnounced);
    const std::string piece(16384, 'x');
    while (body.size() + piece.size() <= kAnnounced) {
        ASSERT_TRUE(body.append(piece));
        EXPECT_EQ(body.capacity(), kAnnounced);
    }
    ASSERT_TRUE(body.append(piece.substr(0, kAnnounced - body.size())));
    EXPECT_EQ(body.capacity(), kAnnounced);
    EXPECT_EQ(body.take().size(), kAnnounced);
}

} // namespace
} // namespace assignment
