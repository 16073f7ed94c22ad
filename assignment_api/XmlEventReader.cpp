#include "assignment_api/XmlEventReader.h"

#include "assignment_api/SingleByteEncodings.h"

// The library is built with DTD support; its header declares the amplification limits only
// when told so.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <expat.h>
#include <new>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace assignment {
namespace {

/// Pieces handed to expat at a time: expat copies what it is given into a buffer of its own,
/// which then holds a piece (or the longest token) instead of a copy of the whole answer.
constexpr std::size_t kPieceBytes = std::size_t{64} << 10;

/// Read text is given back in steps of at least this much, to keep the calls few.
constexpr std::size_t kReleaseStep = std::size_t{1} << 20;

/// Entities are never declared, so nothing may grow by expansion; the limits stand guard should
/// a declaration ever get through.
constexpr float kMostAmplification = 2.0F;
constexpr unsigned long long kAmplificationThreshold = 1ULL << 20;

/// The whole-tree parser's wording of a kind of fault, from the parser itself.
std::string wordingOf(pugi::xml_parse_status status) {
    pugi::xml_parse_result result;
    result.status = status;
    return result.description();
}

/// Whether expat keeps the bytes around the current event in its own buffer, so that the
/// pass need not look back into the text for them.
bool keepsContext() {
    for (const XML_Feature* feature = XML_GetFeatureList(); feature->feature != XML_FEATURE_END;
         ++feature) {
        if (feature->feature == XML_FEATURE_CONTEXT_BYTES) {
            return feature->value > 0;
        }
    }
    return false;
}

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// The markup a fault's text starts with and what it is then, longer openings before the
/// shorter ones they begin with.
struct MarkupFault {
    std::string_view opening;
    pugi::xml_parse_status status;
};
constexpr MarkupFault kMarkupFaults[] = {
    {"<!--", pugi::status_bad_comment},   {"<![CDATA[", pugi::status_bad_cdata},
    {"<?", pugi::status_bad_pi},          {"<!", pugi::status_bad_doctype},
    {"</", pugi::status_bad_end_element}, {"<", pugi::status_bad_start_element},
};

/// The kind of markup at `at`, for faults that expat names only by token.
pugi::xml_parse_status faultAt(std::string_view at) {
    for (const MarkupFault& fault : kMarkupFaults) {
        if (at.starts_with(fault.opening)) {
            return fault.status;
        }
    }
    return pugi::status_bad_pcdata;
}

pugi::xml_parse_status faultOf(XML_Error code, std::string_view at) {
    switch (code) {
    case XML_ERROR_TAG_MISMATCH:
        return pugi::status_end_element_mismatch;
    case XML_ERROR_DUPLICATE_ATTRIBUTE:
    case XML_ERROR_ATTRIBUTE_EXTERNAL_ENTITY_REF:
        return pugi::status_bad_attribute;
    case XML_ERROR_UNCLOSED_CDATA_SECTION:
        return pugi::status_bad_cdata;
    case XML_ERROR_XML_DECL:
    case XML_ERROR_TEXT_DECL:
    case XML_ERROR_MISPLACED_XML_PI:
    case XML_ERROR_UNKNOWN_ENCODING:
    case XML_ERROR_INCORRECT_ENCODING:
        return pugi::status_bad_pi;
    case XML_ERROR_PUBLICID:
    case XML_ERROR_PARAM_ENTITY_REF:
    case XML_ERROR_EXTERNAL_ENTITY_HANDLING:
    case XML_ERROR_NOT_STANDALONE:
    case XML_ERROR_ENTITY_DECLARED_IN_PE:
    case XML_ERROR_AMPLIFICATION_LIMIT_BREACH:
        return pugi::status_bad_doctype;
    default:
        return faultAt(at);
    }
}

/// One pass of expat over a text. Its callbacks run inside expat's C code, which exceptions
/// must not cross: what a callback throws is kept, the parser stopped, and the exception
/// thrown again once expat has returned.
class ExpatPass {
public:
    ExpatPass(std::string text, XmlEventHandler& handler)
        : text_(std::move(text))
        , handler_(handler)
        , parser_(XML_ParserCreate(nullptr)) {
        if (parser_ == nullptr) {
            throw std::bad_alloc();
        }
        XML_SetUserData(parser_, this);
        XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
        static_cast<void>(
            XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser_, kMostAmplification));
        static_cast<void>(XML_SetBillionLaughsAttackProtectionActivationThreshold(
            parser_, kAmplificationThreshold));
        XML_SetUnknownEncodingHandler(parser_, &ExpatPass::onUnknownEncoding, nullptr);
        XML_SetXmlDeclHandler(parser_, &ExpatPass::onDeclaration);
        XML_SetDoctypeDeclHandler(parser_, &ExpatPass::onDoctype, &ExpatPass::onDoctypeEnd);
        XML_SetEntityDeclHandler(parser_, &ExpatPass::onEntity);
        XML_SetElementHandler(parser_, &ExpatPass::onStart, &ExpatPass::onEnd);
        XML_SetCharacterDataHandler(parser_, &ExpatPass::onCharacters);
        XML_SetCdataSectionHandler(parser_, &ExpatPass::onCdataStart, &ExpatPass::onCdataEnd);
        XML_SetCommentHandler(parser_, &ExpatPass::onComment);
        XML_SetProcessingInstructionHandler(parser_, &ExpatPass::onInstruction);
    }
    ~ExpatPass() { XML_ParserFree(parser_); }
    ExpatPass(const ExpatPass&) = delete;
    ExpatPass& operator=(const ExpatPass&) = delete;

    void run() {
        std::size_t at = 0;
        do {
            const std::size_t size = std::min(kPieceBytes, text_.size() - at);
            const bool last = at + size == text_.size();
            if (XML_Parse(parser_, text_.data() + at, static_cast<int>(size), last ? 1 : 0) !=
                XML_STATUS_OK) {
                fail();
            }
            at += size;
            releaseBefore(at);
        } while (at < text_.size());
    }

private:
    /// An element open in the text, as the tree would hold it so far.
    struct Open {
        bool hasValue = false; ///< its first text run, which the tree keeps in the element
        bool hasChild = false; ///< a child node: an element, a CDATA section, a later run
    };

    [[noreturn]] void fail() {
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        if (refused_) {
            throw EXmlSyntaxError(wordingOf(pugi::status_bad_doctype), false);
        }
        const XML_Error code = XML_GetErrorCode(parser_);
        if (code == XML_ERROR_NO_MEMORY) {
            throw std::bad_alloc();
        }
        if (code == XML_ERROR_NO_ELEMENTS) {
            // The text ended: inside the document element, inside a document type declaration
            // (which expat takes token by token, so it is not one unclosed token), or after
            // nothing but complete markup.
            if (seenElement_) {
                throw EXmlSyntaxError(wordingOf(pugi::status_end_element_mismatch), false);
            }
            const std::string_view rest = afterProlog();
            if (!rest.empty()) {
                throw EXmlSyntaxError(wordingOf(faultAt(rest)), false);
            }
            throw EXmlSyntaxError(wordingOf(pugi::status_no_document_element), true);
        }
        throw EXmlSyntaxError(wordingOf(faultOf(code, currentBytes(-1))), false);
    }

    /// The bytes the current event was read from, as written (`count` of them, or all that
    /// follow when negative). Expat holds them in its buffer; the text itself may have been
    /// given back already.
    std::string_view currentBytes(int count) const {
        int offset = 0;
        int size = 0;
        const char* buffer = XML_GetInputContext(parser_, &offset, &size);
        if (buffer == nullptr || offset < 0 || offset > size) {
            return {};
        }
        const int available = size - offset;
        return {buffer + offset,
                static_cast<std::size_t>(count < 0 ? available : std::min(count, available))};
    }

    /// Gives the memory of the text before `end` back to the system: expat has copied what it
    /// still needs, and a large answer's text then shrinks while its records grow. The text's
    /// first page stays, for the allocator may keep its own records just before the text; so
    /// does everything before the document element, which a failure may still look at.
    void releaseBefore(std::size_t end) {
        if (!keepsContext_ || !seenElement_) {
            return;
        }
        static const auto kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        // Offsets into the text of whole pages: the first page boundary after the first page,
        // and the last boundary before `end`.
        const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(text_.data()) % kPage;
        const std::size_t from = std::max(released_, (kPage - misalignment) % kPage + kPage);
        const std::size_t to = end - (misalignment + end) % kPage;
        if (to < from + kReleaseStep) {
            return;
        }
        // Zeros take the place of what was read; nothing reads it again, and the text is
        // freed whole with the pass.
        if (::madvise(text_.data() + from, to - from, MADV_DONTNEED) == 0) {
            released_ = to;
        }
    }

    /// The text after the last complete markup before the document element, layout and a
    /// byte order mark left out.
    std::string_view afterProlog() const {
        std::string_view rest = std::string_view(text_).substr(std::min(prologEnd_, text_.size()));
        if (prologEnd_ == 0) {
            for (const std::string_view mark : {"\xEF\xBB\xBF", "\xFE\xFF", "\xFF\xFE"}) {
                if (rest.starts_with(mark)) {
                    rest.remove_prefix(mark.size());
                    break;
                }
            }
        }
        // NUL bytes are the other half of the blanks of a UTF-16 text.
        const auto first = rest.find_first_not_of(std::string_view(" \t\r\n\0", 5));
        return first == std::string_view::npos ? std::string_view() : rest.substr(first);
    }

    /// Notes where the markup being reported ends, while no element has opened.
    void markPrologEnd() {
        if (seenElement_) {
            return;
        }
        const auto index = XML_GetCurrentByteIndex(parser_);
        if (index >= 0) {
            prologEnd_ = static_cast<std::size_t>(index) +
                         static_cast<std::size_t>(std::max(XML_GetCurrentByteCount(parser_), 0));
        }
    }

    static ExpatPass& of(void* user) { return *static_cast<ExpatPass*>(user); }

    /// Runs a callback's work unless the pass already ends, keeping what it throws.
    template <class Work>
    void guarded(Work&& work) {
        if (failure_ || refused_) {
            return;
        }
        try {
            work();
        } catch (...) {
            failure_ = std::current_exception();
            XML_StopParser(parser_, XML_FALSE);
        }
    }

    void refuse() {
        if (!refused_ && !failure_) {
            refused_ = true;
            XML_StopParser(parser_, XML_FALSE);
        }
    }

    /// Ends the run of character data before the next markup, handing it over when the tree
    /// would keep it.
    void endRun(bool beforeEndTag) {
        if (!runOpen_) {
            return;
        }
        runOpen_ = false;
        Open& element = open_.back();
        if (runBlank_ && !(beforeEndTag && !element.hasChild)) {
            return;
        }
        if (!element.hasValue && !element.hasChild) {
            element.hasValue = true;
        } else {
            element.hasChild = true;
        }
        handler_.text(run_);
    }

    /// Whether the bytes the current event was read from are white space as written: a
    /// character reference to a blank is text, not layout.
    bool writtenAsSpace() const {
        const int count = XML_GetCurrentByteCount(parser_);
        const std::string_view written = currentBytes(count);
        return count > 0 && written.size() == static_cast<std::size_t>(count) &&
               written.find('&') == std::string_view::npos;
    }

    static void XMLCALL onDoctype(void* user, const XML_Char*, const XML_Char* systemId,
                                  const XML_Char* publicId, int hasInternalSubset) {
        if (systemId != nullptr || publicId != nullptr || hasInternalSubset != 0) {
            of(user).refuse();
        }
    }

    static void XMLCALL onDoctypeEnd(void* user) { of(user).markPrologEnd(); }

    static int XMLCALL onUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
        const std::optional<ByteMap> map = SingleByteEncoding(name);
        if (!map) {
            return XML_STATUS_ERROR;
        }
        std::copy(map->begin(), map->end(), info->map);
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return XML_STATUS_OK;
    }

    static void XMLCALL onDeclaration(void* user, const XML_Char*, const XML_Char*, int) {
        of(user).markPrologEnd();
    }

    static void XMLCALL onEntity(void* user, const XML_Char*, int, const XML_Char*, int,
                                 const XML_Char*, const XML_Char*, const XML_Char*,
                                 const XML_Char*) {
        of(user).refuse();
    }

    static void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** attributes) {
        auto& self = of(user);
        self.guarded([&] {
            if (!self.open_.empty()) {
                self.endRun(false);
                self.open_.back().hasChild = true;
            }
            self.seenElement_ = true;
            self.attributes_.clear();
            for (const XML_Char** pair = attributes; *pair != nullptr; pair += 2) {
                self.attributes_.push_back({pair[0], pair[1]});
            }
            self.open_.emplace_back();
            self.handler_.startElement(name, self.attributes_);
        });
    }

    static void XMLCALL onEnd(void* user, const XML_Char*) {
        auto& self = of(user);
        self.guarded([&] {
            self.endRun(true);
            self.open_.pop_back();
            self.handler_.endElement();
        });
    }

    static void XMLCALL onCharacters(void* user, const XML_Char* data, int length) {
        auto& self = of(user);
        self.guarded([&] {
            if (self.open_.empty()) {
                return; // layout around the document element
            }
            const std::string_view piece(data, static_cast<std::size_t>(length));
            if (self.inCdata_) {
                self.run_.append(piece);
                return;
            }
            if (!self.runOpen_) {
                self.runOpen_ = true;
                self.runBlank_ = true;
                self.run_.clear();
            }
            self.run_.append(piece);
            if (self.runBlank_) {
                self.runBlank_ = std::ranges::all_of(piece, isXmlSpace) && self.writtenAsSpace();
            }
        });
    }

    static void XMLCALL onCdataStart(void* user) {
        auto& self = of(user);
        self.guarded([&] {
            self.endRun(false);
            self.inCdata_ = true;
            self.run_.clear();
        });
    }

    static void XMLCALL onCdataEnd(void* user) {
        auto& self = of(user);
        self.guarded([&] {
            self.inCdata_ = false;
            self.open_.back().hasChild = true;
            self.handler_.cdata(self.run_);
            self.run_.clear();
        });
    }

    static void XMLCALL onComment(void* user, const XML_Char*) { of(user).markup(); }

    static void XMLCALL onInstruction(void* user, const XML_Char*, const XML_Char*) {
        of(user).markup();
    }

    /// A comment or processing instruction: it ends a run and is not reported.
    void markup() {
        guarded([&] {
            if (open_.empty()) {
                markPrologEnd();
            } else {
                endRun(false);
            }
        });
    }

    std::string text_;
    XmlEventHandler& handler_;
    XML_Parser parser_;
    bool keepsContext_ = keepsContext();
    std::size_t released_ = 0; ///< the text is given back up to this offset
    std::exception_ptr failure_;
    bool refused_ = false;
    bool seenElement_ = false;
    std::size_t prologEnd_ = 0; ///< where the last complete markup before any element ends
    std::vector<Open> open_;
    std::vector<XmlAttribute> attributes_;
    std::string run_;
    bool runOpen_ = false;
    bool runBlank_ = false;
    bool inCdata_ = false;
};

} // namespace

void readXmlEvents(std::string text, XmlEventHandler& handler) {
    ExpatPass(std::move(text), handler).run();
}

} // namespace assignment
