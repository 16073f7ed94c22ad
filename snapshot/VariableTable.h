// Report variables: values a report sets while it runs and that texts refer to by name.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace snapshot {

/// Names are compared without regard to case, in the Windows-1252 sense (ASCII letters and the
/// accented Latin letters, including Š, Œ, Ž and Ÿ); values are texts.
class TVariableTable {
public:
    /// Replaces the value of the variable with that name, or adds the variable.
    void SetVariable(std::string_view name, std::string_view value);
    /// The value of the named variable, or empty text when it is unknown.
    std::string GetVariable(std::string_view name) const;

    std::size_t size() const { return values_.size(); }
    void clear() { values_.clear(); }

private:
    std::unordered_map<std::string, std::string> values_; // by folded name
};

} // namespace snapshot
