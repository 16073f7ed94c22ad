/*
 * Both calls fold the name before they touch the map, so spellings that differ only in case share
 * one entry; values stay unfolded.
 */
#include "snapshot/VariableTable.h"

#include "platform/locale/AnsiCase.h"

namespace snapshot {

void TVariableTable::SetVariable(std::string_view name, std::string_view value) {
    values_.insert_or_assign(platform::foldAnsiCase(name), std::string(value));
}

std::string TVariableTable::GetVariable(std::string_view name) const {
    const auto found = values_.find(platform::foldAnsiCase(name));
    return found == values_.end() ? std::string() : found->second;
}

} // namespace snapshot
