// Reading a GetPendingAssignmentsResponse of 5,000 fully populated assignments, against
// pugixml's bare parse of the same text; and reading the whole answer around it in one
// streaming pass, against expat's bare pass and the tree reading. Run each benchmark alone under
// /usr/bin/time -v
// (--benchmark_filter) for its peak memory.
#include "assignment_api/ATAssignment.h"
#include "assignment_api/AnswerReading.h"
#include "assignment_api/XmlEventReader.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

// Both the number of copies put into the text and the number the readings are checked against.
constexpr int kAssignmentCount = 5000;

// The token must not be empty, since an empty one is found at every position and the loop would
// not end.
std::string replaceAll(std::string text, std::string_view token, std::string_view value) {
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
        text.replace(at, token.size(), value);
        // Go on after the inserted value, so a value that itself contains the token is not
        // replaced again.
        at += value.size();
    }
    return text;
}

/// The answer body: the fixture's one full assignment, repeated.
const std::string& answerText() {
    static const std::string text = [] {
        // A file that cannot be opened leaves the fixture empty; the search below then finds no
        // element and throws.
        std::ifstream in(VALMOR_SOURCE_DIR "/tests/assignment_api/fixtures/full-assignment.xml");
        std::string fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fixture = replaceAll(fixture, "{API}", assignment::apiNamespace());
        fixture = replaceAll(fixture, "{CLAIM}", assignment::claimNamespace());
        // The trailing space demands an attribute and keeps longer element names from matching.
        // The last end tag is taken below, so an inner element that closes with the same tag stays
        // inside the copy.
        const auto begin = fixture.find("<assignment ");
        const auto endTag = std::string_view("</assignment>");
        const auto end = fixture.rfind(endTag);
        if (begin == std::string::npos || end == std::string::npos) {
            throw std::runtime_error("fixture not found");
        }
        const std::string one = fixture.substr(begin, end + endTag.size() - begin);
        // The element is cut out of its surroundings, so the new root has to declare the default
        // namespace for it.
        std::string body =
            "<GetPendingAssignmentsResponse xmlns=\"" + assignment::apiNamespace() + "\">";
        // Room for all copies at once; the spare 64 bytes hold the 32 characters of the closing
        // tag.
        body.reserve(body.size() + one.size() * kAssignmentCount + 64);
        for (int i = 0; i < kAssignmentCount; ++i) {
            body += one;
        }
        body += "</GetPendingAssignmentsResponse>";
        return body;
    }();
    return text;
}

// Call it after the loop, when the iteration count is final. The envelope benchmarks use it too,
// so their throughput also counts the answer body alone, without the few bytes around it.
void setCounters(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(answerText().size()));
    state.counters["assignments"] = kAssignmentCount;
}

void BM_BareParse(benchmark::State& state) {
    const std::string& text = answerText();
    for (auto _ : state) {
        // The document lives for one iteration, so freeing the tree is timed along with building
        // it.
        pugi::xml_document document;
        // These are the options the record reading parses with, so the difference between the two
        // benchmarks is the reading. The buffer is copied before parsing, which leaves the shared
        // text intact for the next iteration.
        benchmark::DoNotOptimize(
            document.load_buffer(text.data(), text.size(), assignment::kRecordParseOptions));
    }
    setCounters(state);
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

void BM_ParseAndReadResponse(benchmark::State& state) {
    const std::string& text = answerText();
    for (auto _ : state) {
        pugi::xml_document document;
        document.load_buffer(text.data(), text.size(), assignment::kRecordParseOptions);
        auto response = assignment::readRecord<assignment::GetPendingAssignmentsResponse>(
            document.document_element());
        // A reading that loses assignments would look fast, so a wrong count fails the benchmark.
        if (response->assignment.size() != kAssignmentCount) {
            state.SkipWithError("wrong count");
        }
        benchmark::DoNotOptimize(response);
    }
    setCounters(state);
}
BENCHMARK(BM_ParseAndReadResponse)->Unit(benchmark::kMillisecond);

// Parses once, before the loop, so only the step from tree to records, and freeing those records,
// is timed.
void BM_ReadResponseOnly(benchmark::State& state) {
    const std::string& text = answerText();
    pugi::xml_document document;
    document.load_buffer(text.data(), text.size(), assignment::kRecordParseOptions);
    for (auto _ : state) {
        auto response = assignment::readRecord<assignment::GetPendingAssignmentsResponse>(
            document.document_element());
        benchmark::DoNotOptimize(response);
    }
    setCounters(state);
}
BENCHMARK(BM_ReadResponseOnly)->Unit(benchmark::kMillisecond);

/// The response inside its envelope, as the service sends it.
const std::string& envelopeText() {
    static const std::string text =
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<SOAP-ENV:Body>" +
        answerText() + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return text;
}

// Ignores each event, so the pass costs just the parser and its calls to the handler.
class NoHandler final : public assignment::XmlEventHandler {
public:
    void startElement(std::string_view, assignment::XmlAttributes) override {}
    void endElement() override {}
    void text(std::string_view) override {}
    void cdata(std::string_view) override {}
};

void BM_BareStreamingPass(benchmark::State& state) {
    for (auto _ : state) {
        NoHandler handler;
        assignment::readXmlEvents(envelopeText(), handler);
    }
    setCounters(state);
}
BENCHMARK(BM_BareStreamingPass)->Unit(benchmark::kMillisecond);

// Times either way of reading the envelope. Read takes the text and the type information of the
// expected record, and returns a pointer to a general record.
template <class Read>
void readAnswerBench(benchmark::State& state, Read read) {
    for (auto _ : state) {
        auto response = read(envelopeText(), assignment::GetPendingAssignmentsResponse::typeInfo());
        // The cast is unchecked; it holds because the type information passed above belongs to
        // this same response type.
        if (static_cast<const assignment::GetPendingAssignmentsResponse&>(*response)
                .assignment.size() != kAssignmentCount) {
            state.SkipWithError("wrong count");
        }
        benchmark::DoNotOptimize(response);
    }
    setCounters(state);
}
void BM_ReadAnswerInOnePass(benchmark::State& state) {
    readAnswerBench(state, [](const std::string& text, const assignment::RecordInfo& info) {
        return assignment::readAnswer(text, info);
    });
}
BENCHMARK(BM_ReadAnswerInOnePass)->Unit(benchmark::kMillisecond);

void BM_ReadAnswerAsOneTree(benchmark::State& state) {
    readAnswerBench(state, &assignment::readAnswerWhole);
}
BENCHMARK(BM_ReadAnswerAsOneTree)->Unit(benchmark::kMillisecond);

} // namespace
