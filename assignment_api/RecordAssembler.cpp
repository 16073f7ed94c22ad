/*
 * Fills a record from element events by keeping a stack with one frame for each open element, the
 * first pushed by the constructor. startElement pushes exactly one frame, whatever the element
 * turns out to be, and endElement pops one, so the two must pair up. The top frame decides what an
 * event means: a record looks for a field to take the child, a value gathers text, and an empty
 * frame swallows its whole subtree. A conversion failure does not interrupt the events; finish
 * rethrows the one that was kept.
 */
#include "assignment_api/RecordAssembler.h"

#include "platform/core/Errors.h"

#include <algorithm>

namespace assignment {

RecordAssembler::RecordAssembler(TRemotable& record, XmlAttributes attributes) {
    beginRecord(record, attributes);
}

void RecordAssembler::beginRecord(TRemotable& record, XmlAttributes attributes) {
    const auto& fields = record.recordInfo().fields;
    // The flags of all open records share one vector, so this record's begin where the enclosing
    // record's end: with 3 fields outside and 2 here, takenBegin is 3 and its flags are 3 and 4.
    frames_.push_back({.record = &record, .takenBegin = taken_.size()});
    taken_.resize(taken_.size() + fields.size(), false);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].form != FieldForm::attribute) {
            continue;
        }
        const auto found = std::ranges::find(attributes, fields[i].xmlName, &XmlAttribute::name);
        if (found != attributes.end()) {
            assign(record, fields[i], i, found->value);
        }
    }
}

void RecordAssembler::startElement(std::string_view name, XmlAttributes attributes,
                                   const NamespaceScope& scope) {
    Frame& parent = frames_.back();
    if (parent.record == nullptr) {
        frames_.push_back({}); // inside a value's element or an element nothing takes
        return;
    }
    beginChild(parent, name, attributes, scope);
}

void RecordAssembler::beginChild(Frame& parent, std::string_view name, XmlAttributes attributes,
                                 const NamespaceScope& scope) {
    // Both are copied out because pushing to frames_ below can reallocate it and leave parent
    // dangling.
    TRemotable& record = *parent.record;
    const std::size_t takenBegin = parent.takenBegin;
    const auto& fields = record.recordInfo().fields;
    const std::string_view local = localName(name);
    // The first field in field order with this name that is a list or has taken nothing yet:
    // the one that would take this child from a list of all the element's children.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldInfo& field = fields[i];
        if (field.form != FieldForm::element || field.xmlName != local ||
            (field.kind != FieldKind::list && taken_[takenBegin + i])) {
            continue;
        }
        // Set for a nil element too, so a later element of that name cannot fill this field unless
        // it is a list.
        taken_[takenBegin + i] = true;
        const std::size_t pathSize = path_.size();
        switch (field.kind) {
        case FieldKind::value:
            if (field.nullable && isNil(attributes, scope)) {
                // A nil value object stays null, as the writer writes a null one.
                frames_.push_back({});
            } else {
                valueText_.clear();
                frames_.push_back(
                    {.value = &field, .owner = &record, .fieldIndex = i, .pathSize = pathSize});
            }
            return;
        case FieldKind::object:
            if (isNil(attributes, scope)) {
                frames_.push_back({});
                return;
            }
            // The path grows before beginRecord because the child's attributes are converted there
            // and may already fail. A single object counts as item 0.
            path_.insert(path_.end(), {static_cast<std::uint32_t>(i), 0});
            beginRecord(field.assignNewObject(record), attributes);
            frames_.back().pathSize = pathSize;
            return;
        case FieldKind::list: {
            const auto item = static_cast<std::uint32_t>(field.itemCount(record));
            path_.insert(path_.end(), {static_cast<std::uint32_t>(i), item});
            beginRecord(field.appendNewItem(record), attributes);
            frames_.back().pathSize = pathSize;
            return;
        }
        }
    }
    frames_.push_back({});
}

void RecordAssembler::endElement() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    if (frame.value != nullptr) {
        // A value's element adds nothing to path_, so it still describes the owner here.
        assign(*frame.owner, *frame.value, frame.fieldIndex, valueText_);
    } else if (frame.record != nullptr) {
        taken_.resize(frame.takenBegin);
        path_.resize(frame.pathSize);
    }
}

void RecordAssembler::text(std::string_view text) {
    if (frames_.back().value != nullptr) {
        valueText_.append(text);
    }
}

void RecordAssembler::assign(TRemotable& record, const FieldInfo& field, std::size_t index,
                             std::string_view text) {
    try {
        field.assignText(record, text);
    } catch (const platform::EConvertError&) {
        std::vector<std::uint32_t> at = path_;
        at.push_back(static_cast<std::uint32_t>(index));
        // The lexicographic order of the paths is field order: {2, 1, 0}, field 0 of item 1 in
        // field 2, comes before {3} and replaces it even when {3} failed first.
        if (!failure_ || at < failedAt_) {
            failedAt_ = std::move(at);
            failure_ = std::current_exception();
        }
    }
}

void RecordAssembler::finish() const {
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

} // namespace assignment
