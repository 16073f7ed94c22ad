#include "assignment_api/AnswerReading.h"

#include "assignment_api/AnswerParts.h"
#include "assignment_api/SoapEnvelope.h"
#include "assignment_api/XmlMapping.h"

#include <map>

namespace assignment {
namespace {

/// The number of `element` among the outline's third-level elements (a Body's children, say)
/// in document order.
std::optional<std::size_t> holderNumberOf(const pugi::xml_document& outline,
                                          pugi::xml_node element) {
    std::size_t seen = 0;
    for (const auto& second : outline.document_element().children()) {
        if (second.type() != pugi::node_element) {
            continue;
        }
        for (const auto& third : second.children()) {
            if (third.type() != pugi::node_element) {
                continue;
            }
            if (third == element) {
                return seen;
            }
            ++seen;
        }
    }
    return std::nullopt;
}

/// The namespace declarations in scope at `element`, the nearest of each name.
std::map<std::string, std::string> declarationsAt(pugi::xml_node element) {
    std::map<std::string, std::string> declarations;
    for (; element && element.type() == pugi::node_element; element = element.parent()) {
        for (const auto& attribute : element.attributes()) {
            const std::string_view name = attribute.name();
            if (name == "xmlns" || name.starts_with("xmlns:")) {
                declarations.emplace(name, attribute.value());
            }
        }
    }
    return declarations;
}

/// Thrown where the parts cannot stand for the whole answer.
struct ReadWhole {};

std::unique_ptr<TRemotable> readParts(const std::string& text, std::string outlineText,
                                      const RecordInfo& response) {
    const auto outline = parseAnswerEnvelope(std::move(outlineText));
    std::optional<std::size_t> resultNumber;
    std::map<std::string, std::string> inScope;
    std::unique_ptr<TRemotable> record;
    std::unique_ptr<RecordFeed> feed;
    if (outline->result) {
        resultNumber = holderNumberOf(outline->document, outline->result);
        if (!resultNumber) {
            throw ReadWhole{};
        }
        inScope = declarationsAt(outline->result);
        record = response.create();
        feed = std::make_unique<RecordFeed>(outline->result, *record);
    }
    // Every part is parsed, the result's and the others', so that a fault anywhere in the
    // text fails the call as it would when read whole.
    visitAnswerParts(text, [&](std::string_view part, std::size_t holder) {
        pugi::xml_document tree;
        if (!tree.load_buffer(part.data(), part.size(), kRecordParseOptions, pugi::encoding_utf8)) {
            throw ReadWhole{};
        }
        if (holder != resultNumber) {
            return;
        }
        auto element = tree.document_element();
        // Prefixes declared above the part (xsi for xsi:nil, say) keep their meaning.
        for (const auto& [name, uri] : inScope) {
            if (!element.attribute(name.c_str())) {
                element.append_attribute(name.c_str()).set_value(uri.c_str());
            }
        }
        feed->add(element);
    });
    return record;
}

} // namespace

std::unique_ptr<TRemotable> readAnswerWhole(std::string text, const RecordInfo& response) {
    const auto answer = parseAnswerEnvelope(std::move(text));
    if (!answer->result) {
        return nullptr;
    }
    auto record = response.create();
    takeRecord(answer->result, *record);
    return record;
}

std::optional<std::unique_ptr<TRemotable>> readAnswerInParts(const std::string& text,
                                                             const RecordInfo& response) {
    auto outline = answerOutline(text);
    if (!outline) {
        return std::nullopt;
    }
    try {
        return readParts(text, std::move(*outline), response);
    } catch (...) {
        return std::nullopt;
    }
}

std::unique_ptr<TRemotable> readAnswer(std::string text, const RecordInfo& response) {
    if (auto record = readAnswerInParts(text, response)) {
        return std::move(*record);
    }
    return readAnswerWhole(std::move(text), response);
}

} // namespace assignment
