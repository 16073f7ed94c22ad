// Service records as JSON, field by field, for scripts that read atcheck's output.
#pragma once

#include "assignment_api/Remotable.h"

#include <string>

namespace atcheck {

/// An object with one member per present field, named by its XML name: simple values as the
/// strings they were read from, nested records as objects (null when nil), lists as arrays.
std::string toJson(const assignment::TRemotable& record);

/// Text as a JSON string literal.
std::string jsonString(std::string_view text);

} // namespace atcheck
