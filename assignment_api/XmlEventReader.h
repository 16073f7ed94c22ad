// One streaming pass over an XML text, on expat: elements and their text as events, in document
// order, with nothing of the document kept behind.
#pragma once

#include "platform/core/Errors.h"

#include <span>
#include <string>
#include <string_view>

namespace assignment {

/// An attribute as written: its qualified name and its value, entities and white space decoded.
struct XmlAttribute {
    std::string_view name;
    std::string_view value;
};
using XmlAttributes = std::span<const XmlAttribute>;

/// Receives the events of one pass. Names are qualified names as written (no namespace
/// processing: prefixes are the reader's business). The views are valid during the call only.
///
/// Text comes as the tree of XmlMapping.h sees it under kRecordParseOptions: one piece for each
/// run of character data between two pieces of markup, where a run that is only white space
/// counts only when it is an element's whole content (it comes right before the end tag and the
/// element holds no other node); comments and processing instructions end a run and are not
/// reported themselves.
class XmlEventHandler {
public:
    virtual ~XmlEventHandler() = default;

    virtual void startElement(std::string_view name, XmlAttributes attributes) = 0;
    virtual void endElement() = 0;
    /// A run of character data inside an element, decoded to UTF-8.
    virtual void text(std::string_view text) = 0;
    /// The content of a CDATA section inside an element (possibly empty).
    virtual void cdata(std::string_view text) = 0;

protected:
    XmlEventHandler() = default;
    XmlEventHandler(const XmlEventHandler&) = default;
    XmlEventHandler& operator=(const XmlEventHandler&) = default;
};

/// A text that is not well-formed XML, or that the reader refuses. The message is worded as the
/// whole-tree parser words the same kind of fault, so that callers see the texts they always saw.
class EXmlSyntaxError : public platform::Exception {
public:
    EXmlSyntaxError(const std::string& message, bool noDocumentElement)
        : platform::Exception(message)
        , noDocumentElement_(noDocumentElement) {}

    /// The text ended cleanly without ever opening an element.
    bool noDocumentElement() const { return noDocumentElement_; }

private:
    bool noDocumentElement_;
};

/// Reads `text` in one pass and hands its events to `handler`.
///
/// The text is read as the untrusted answer of a peer: a document type declaration may name
/// the document element and nothing more (no external subset, no internal declarations), so no
/// entity is ever declared, expanded or fetched and no attribute gets a default or a type;
/// expat's protection against entity amplification is set tight besides. The text is handed
/// to expat in small pieces, so its own buffer stays small whatever the text's size, and the
/// pass owns the text: what it has read goes back to the system as it moves on, so that a large
/// answer's text and the records filled from it are not held whole at the same time.
///
/// Throws EXmlSyntaxError where the text is not well-formed; whatever the handler throws
/// (std::bad_alloc too) ends the pass and comes out unchanged.
void readXmlEvents(std::string text, XmlEventHandler& handler);

} // namespace assignment
