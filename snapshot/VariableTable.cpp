#include "snapshot/VariableTable.h"

#include <cstdint>

namespace snapshot {

namespace {

char lowerAnsi(char c) {
    const auto b = static_cast<std::uint8_t>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) {
        return static_cast<char>(b + 0x20);
    }
    switch (b) {
    case 0x8A: // Š
    case 0x8C: // Œ
    case 0x8E: // Ž
        return static_cast<char>(b + 0x10);
    case 0x9F: // Ÿ
        return static_cast<char>(0xFF);
    default:
        return c;
    }
}

} // namespace

std::string foldAnsiCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        c = lowerAnsi(c);
    }
    return folded;
}

void TVariableTable::SetVariable(std::string_view name, std::string_view value) {
    values_.insert_or_assign(foldAnsiCase(name), std::string(value));
}

std::string TVariableTable::GetVariable(std::string_view name) const {
    const auto found = values_.find(foldAnsiCase(name));
    return found == values_.end() ? std::string() : found->second;
}

} // namespace snapshot
