/*
 * Writes a service record as compact JSON by walking the field table that the record itself
 * supplies. appendRecord and appendField call each other, so nesting in the output follows nesting
 * in the data. All of them append to one string that toJson owns.
 */
#include "tools/atcheck/RecordJson.h"

#include <cstdio>

namespace atcheck {
namespace {

void appendRecord(std::string& out, const assignment::TRemotable& record);

void appendField(std::string& out, const assignment::TRemotable& record,
                 const assignment::FieldInfo& field) {
    using assignment::FieldKind;
    switch (field.kind) {
    case FieldKind::value:
        // Checked before toText so that a nil value comes out as a bare null, distinct from the
        // empty string "".
        if (field.isNull(record)) {
            out += "null";
        } else {
            out += jsonString(field.toText(record));
        }
        return;
    case FieldKind::object:
        if (const auto* nested = field.object(record)) {
            appendRecord(out, *nested);
        } else {
            out += "null";
        }
        return;
    case FieldKind::list:
        out += '[';
        for (std::size_t i = 0; i < field.itemCount(record); ++i) {
            if (i > 0) {
                out += ',';
            }
            appendRecord(out, field.item(record, i));
        }
        out += ']';
        return;
    }
}

void appendRecord(std::string& out, const assignment::TRemotable& record) {
    out += '{';
    bool first = true;
    for (const auto& field : record.recordInfo().fields) {
        // An absent field leaves no member at all, while a present but nil one is written as null.
        if (!field.isPresent(record)) {
            continue;
        }
        // The comma depends on what was written, not on the field's position: if the first field
        // is absent, the second must still open without one.
        if (!first) {
            out += ',';
        }
        first = false;
        out += jsonString(field.xmlName);
        out += ':';
        appendField(out, record, field);
    }
    out += '}';
}

} // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Where char is signed, UTF-8 bytes such as 0xC3 are negative and would pass as
            // control characters without the cast.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c; // UTF-8 passes through unchanged
            }
        }
    }
    out += '"';
    return out;
}

std::string toJson(const assignment::TRemotable& record) {
    std::string out;
    appendRecord(out, record);
    return out;
}

} // namespace atcheck
