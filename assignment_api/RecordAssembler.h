// Filling a record from the events of its element (XmlEventReader.h), as readRecord fills it
// from the element's tree, so that an answer is read without a tree.
#pragma once

#include "assignment_api/Remotable.h"
#include "assignment_api/SoapNames.h"
#include "assignment_api/XmlEventReader.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace assignment {

/// Receives the events inside one record's element, in document order, and comes out with the
/// record readRecord makes from that element: the same fields, and, where texts do not convert,
/// the same failure. The tree reading stops at the first failure in field order, which the text
/// may hold after another one; so every failure is kept by its place in that order until the
/// end, where the earliest is thrown.
class RecordAssembler {
public:
    /// Begins `record`, a newly constructed one, from its element's attributes.
    RecordAssembler(TRemotable& record, XmlAttributes attributes);

    /// An element opens inside the record's element; `scope` already holds its declarations.
    void startElement(std::string_view name, XmlAttributes attributes, const NamespaceScope& scope);
    void endElement();
    /// A text run or CDATA section inside the record's element.
    void text(std::string_view text);

    /// Once the record's element has closed: throws the failure readRecord would throw.
    void finish() const;

private:
    /// An open element below the record's: a record being filled, a value's element whose
    /// text is gathered, or an element nothing takes.
    struct Frame {
        TRemotable* record = nullptr;
        const FieldInfo* value = nullptr;
        TRemotable* owner = nullptr; ///< the record the value goes to
        std::size_t fieldIndex = 0;  ///< the value's field among the owner's
        std::size_t takenBegin = 0;  ///< this record's flags in taken_
        std::size_t pathSize = 0;    ///< path_ before this element's entry
    };

    void beginRecord(TRemotable& record, XmlAttributes attributes);
    void beginChild(Frame& parent, std::string_view name, XmlAttributes attributes,
                    const NamespaceScope& scope);
    /// Converts `text` into `field`, field number `index` of `record`, keeping a failure.
    void assign(TRemotable& record, const FieldInfo& field, std::size_t index,
                std::string_view text);

    std::vector<Frame> frames_;
    /// For every record being filled, which of its fields have taken a child element.
    std::vector<bool> taken_;
    /// Where the innermost record stands in the tree reading's order: for each record above
    /// it, the field index and the item's place in that field.
    std::vector<std::uint32_t> path_;
    std::string valueText_;

    std::vector<std::uint32_t> failedAt_;
    std::exception_ptr failure_;
};

} // namespace assignment
