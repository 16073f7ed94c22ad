#include "assignment_api/AnswerReading.h"

#include "assignment_api/RecordAssembler.h"
#include "assignment_api/SoapEnvelope.h"
#include "assignment_api/SoapNames.h"
#include "assignment_api/XmlEventReader.h"
#include "assignment_api/XmlMapping.h"

#include <pugixml.hpp>

#include <optional>

namespace assignment {
namespace {

/// A Body's Fault as the tree it would be, for throwFault: faults are small, and building
/// their tree keeps every part of the fault, the detail's markup too, exactly as it was.
class FaultTree {
public:
    void startElement(std::string_view name, XmlAttributes attributes) {
        cursor_ = cursor_.append_child(std::string(name).c_str());
        for (const auto& attribute : attributes) {
            cursor_.append_attribute(std::string(attribute.name).c_str())
                .set_value(std::string(attribute.value).c_str());
        }
    }
    void endElement() { cursor_ = cursor_.parent(); }
    void text(std::string_view text, pugi::xml_node_type type) {
        cursor_.append_child(type).set_value(std::string(text).c_str());
    }
    [[noreturn]] void throwIt() const { throwFault(document_.document_element()); }

private:
    pugi::xml_document document_;
    pugi::xml_node cursor_ = document_;
};

/// The Body child being read as the result, while it may still be the one.
struct Candidate {
    bool namedResult = false; ///< named Result or Return: the result among several children
    bool nil = false;
    std::unique_ptr<TRemotable> record;
    std::optional<RecordAssembler> assembler;
};

/// The envelope's rules applied as the events go by. Every outcome is only known at the end
/// (a malformed tail fails the answer whatever came before it), so each is noted and decided
/// in outcome(), in the order parseAnswerEnvelope decides them.
class AnswerReader final : public XmlEventHandler {
public:
    explicit AnswerReader(const RecordInfo& response)
        : response_(response) {}

    void startElement(std::string_view name, XmlAttributes attributes) override {
        scope_.enter(attributes);
        ++depth_;
        if (depth_ == kEnvelopeLevel) {
            rootLocalName_ = localName(name);
            rootNamespace_ = scope_.namespaceOf(name);
            isEnvelope_ = rootLocalName_ == "Envelope" && rootNamespace_ == kSoapEnvelopeNamespace;
        } else if (depth_ == kEnvelopeLevel + 1) {
            envelopeHasContent_ = true;
            envelopeChild(localName(name));
        } else if (depth_ == kResultLevel && inBody_) {
            bodyChild(name, attributes);
        } else if (depth_ > kResultLevel) {
            if (readingFault_) {
                fault_->startElement(name, attributes);
            } else if (readingCandidate_) {
                candidate_->assembler->startElement(name, attributes, scope_);
            }
        }
    }

    void endElement() override {
        if (depth_ == kResultLevel) {
            readingFault_ = false;
            readingCandidate_ = false;
        } else if (depth_ > kResultLevel) {
            if (readingFault_) {
                fault_->endElement();
            } else if (readingCandidate_) {
                candidate_->assembler->endElement();
            }
        } else if (depth_ == kEnvelopeLevel + 1) {
            inBody_ = false;
        }
        scope_.leave();
        --depth_;
    }

    void text(std::string_view text) override { content(text, pugi::node_pcdata); }
    void cdata(std::string_view text) override { content(text, pugi::node_cdata); }

    /// What the answer comes to, once the whole text has been read.
    std::unique_ptr<TRemotable> outcome() {
        throwIfNoEnvelope(rootLocalName_, rootNamespace_);
        if (!envelopeHasContent_) {
            throwEmptyEnvelope();
        }
        if (secondHeaderOrBody_) {
            throwSecondHeaderOrBody();
        }
        if (fault_) {
            fault_->throwIt();
        }
        if (!candidate_ || candidate_->nil) {
            return nullptr;
        }
        candidate_->assembler->finish();
        return std::move(candidate_->record);
    }

private:
    static constexpr std::size_t kEnvelopeLevel = 1;
    static constexpr std::size_t kResultLevel = 3; ///< the Body's children

    void envelopeChild(std::string_view name) {
        // Headers are allowed but the contract defines none, so there is nothing to read.
        if (name != "Header" && name != "Body") {
            return;
        }
        bool& seen = name == "Header" ? seenHeader_ : seenBody_;
        if (seen) {
            secondHeaderOrBody_ = true;
            candidate_.reset(); // the answer fails: its records can go
            return;
        }
        seen = true;
        inBody_ = isEnvelope_ && name == "Body";
    }

    void bodyChild(std::string_view name, XmlAttributes attributes) {
        ++bodyChildren_;
        const std::string_view local = localName(name);
        if (bodyChildren_ == 1 && local == "Fault") {
            fault_.emplace();
            fault_->startElement(name, attributes);
            readingFault_ = true;
            return;
        }
        if (fault_) {
            return; // the first child is a fault: nothing else in the Body counts
        }
        // The only child is the result whatever its name; among several, the first named
        // Result or Return is.
        if (bodyChildren_ == 2 && candidate_ && !candidate_->namedResult) {
            candidate_.reset();
        }
        if (bodyChildren_ > 1 && (candidate_ || !namesResult(local))) {
            return;
        }
        candidate_.emplace();
        candidate_->namedResult = namesResult(local);
        candidate_->nil = isNil(attributes, scope_);
        if (!candidate_->nil) {
            candidate_->record = response_.create();
            candidate_->assembler.emplace(*candidate_->record, attributes);
            readingCandidate_ = true;
        }
    }

    void content(std::string_view text, pugi::xml_node_type type) {
        if (depth_ == kEnvelopeLevel) {
            envelopeHasContent_ =
                envelopeHasContent_ || type != pugi::node_pcdata || !isLayout(text);
        } else if (depth_ >= kResultLevel) {
            if (readingFault_) {
                fault_->text(text, type);
            } else if (readingCandidate_) {
                candidate_->assembler->text(text);
            }
        }
    }

    const RecordInfo& response_;
    NamespaceScope scope_;
    std::size_t depth_ = 0;

    std::string rootLocalName_;
    std::string rootNamespace_;
    bool isEnvelope_ = false;
    bool envelopeHasContent_ = false;
    bool seenHeader_ = false;
    bool seenBody_ = false;
    bool secondHeaderOrBody_ = false;
    bool inBody_ = false; ///< inside the envelope's first Body

    std::size_t bodyChildren_ = 0;
    std::optional<FaultTree> fault_;
    bool readingFault_ = false;
    std::optional<Candidate> candidate_;
    bool readingCandidate_ = false;
};

} // namespace

std::unique_ptr<TRemotable> readAnswer(std::string text, const RecordInfo& response) {
    AnswerReader reader(response);
    try {
        readXmlEvents(std::move(text), reader);
    } catch (const EXmlSyntaxError& error) {
        if (error.noDocumentElement()) {
            throwNoDocumentElement();
        }
        throw;
    }
    return reader.outcome();
}

std::unique_ptr<TRemotable> readAnswerWhole(std::string text, const RecordInfo& response) {
    const auto answer = parseAnswerEnvelope(std::move(text));
    if (!answer->result) {
        return nullptr;
    }
    auto record = response.create();
    takeRecord(answer->result, *record);
    return record;
}

} // namespace assignment
