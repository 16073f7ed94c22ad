/*
 * Carries record tests between XML text and pugixml trees. Text coming in, from a test or a
 * fixture file, passes through withNamespaces so that it can use short placeholders, and is then
 * parsed; records going out are written into a temporary document and printed without layout,
 * which lets tests compare whole strings.
 */
#include "tests/assignment_api/RecordXml.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace record_tests {
namespace {

void replaceAll(std::string& text, std::string_view token, std::string_view value) {
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
        text.replace(at, token.size(), value);
        // The search goes on behind the inserted value, so a value that contained the token itself
        // could not cause an endless loop.
        at += value.size();
    }
}

} // namespace

std::string withNamespaces(std::string text) {
    replaceAll(text, "{API}", assignment::apiNamespace());
    replaceAll(text, "{CLAIM}", assignment::claimNamespace());
    return text;
}

std::string fixture(const std::string& name) {
    const auto bytes = testing_support::readFile(testing_support::sourceDir() / "tests" /
                                                 "assignment_api" / "fixtures" / name);
    return withNamespaces(std::string(bytes.begin(), bytes.end()));
}

pugi::xml_document parse(const std::string& text) {
    pugi::xml_document document;
    const auto result =
        document.load_string(withNamespaces(text).c_str(), assignment::kRecordParseOptions);
    // Bad XML is recorded as a failure but does not stop the test, so the caller still receives a
    // document.
    EXPECT_TRUE(result) << result.description() << " in " << text;
    return document;
}

std::string compact(pugi::xml_node node) {
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

std::string written(const assignment::TRemotable& record) {
    pugi::xml_document document;
    // The node is just a handle into the local document, so it has to be printed before this
    // function returns.
    return compact(assignment::writeRecord(document, record));
}

} // namespace record_tests
