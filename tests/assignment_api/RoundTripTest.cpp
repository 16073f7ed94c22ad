// A fully populated claim tree survives reading and writing: every field of every class is
// filled from the fixture, and writing, reading and writing again gives the same XML.
#include "tests/assignment_api/RecordXml.h"

#include <gtest/gtest.h>

namespace {

using namespace assignment;

/// Every field of the tree is present, every value set, every list holding items.
void expectFullyPopulated(const TRemotable& record, const std::string& path) {
    for (const FieldInfo& field : record.recordInfo().fields) {
        const std::string where = path + "/" + std::string(field.xmlName);
        ASSERT_TRUE(field.isPresent(record)) << where;
        switch (field.kind) {
        case FieldKind::value:
            if (field.nullable) {
                EXPECT_FALSE(field.isNull(record)) << where;
            }
            EXPECT_NE(field.toText(record), "") << where;
            break;
        case FieldKind::object:
            ASSERT_NE(field.object(record), nullptr) << where;
            expectFullyPopulated(*field.object(record), where);
            break;
        case FieldKind::list:
            ASSERT_GT(field.itemCount(record), 0u) << where;
            for (std::size_t i = 0; i < field.itemCount(record); ++i) {
                expectFullyPopulated(field.item(record, i), where + "[" + std::to_string(i) + "]");
            }
            break;
        }
    }
}

TEST(RecordRoundTrip, AFullClaimReadsCompletelyAndWritesBackTheSame) {
    const std::string source = record_tests::fixture("full-assignment.xml");
    const auto response = record_tests::read<GetPendingAssignmentsResponse>(source);
    ASSERT_EQ(response->assignment.size(), 1u);
    expectFullyPopulated(*response, "GetPendingAssignmentsResponse");

    const std::string first = record_tests::written(*response);
    const std::string second =
        record_tests::written(*record_tests::read<GetPendingAssignmentsResponse>(first));
    EXPECT_EQ(first, second);
    // The fixture is written the way the writer writes, so only its indentation differs.
    EXPECT_EQ(first, record_tests::compact(record_tests::parse(source).document_element()));

    // Values whose text a binary form would change come back exactly as sent.
    const auto& job = response->assignment[0];
    EXPECT_EQ(job.assignedDate.text(), "2024-03-01T08:30:00.250-05:00");
    const auto& claimRecord = *job.claim.value();
    EXPECT_EQ(claimRecord.loss.value()->probableAmount.value().text(), "125000.50");
    EXPECT_EQ(claimRecord.lossNotice.value().bytes(),
              (std::vector<std::uint8_t>{'L', 'o', 's', 's', ' ', 'n', 'o', 't', 'i', 'c', 'e', ' ',
                                         'P', 'D', 'F'}));
    const auto& coverage = claimRecord.policy->property_.value()->coverage[0];
    EXPECT_EQ(coverage.type_, CoverageEnumType::OTHER4);
    EXPECT_EQ(coverage.coinsurancePercent.value().text(), "+100");
    EXPECT_EQ(claimRecord.policy->flood.value()->elevation.value()->lowestFloor.value(), -3);
    EXPECT_EQ(claimRecord.priorLoss[1].amount.text(), "-12.5");
    EXPECT_EQ(job.claimSummary.value()->contact->lastName.value(), "Smith & Sons");
}

} // namespace
