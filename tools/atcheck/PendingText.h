// How the number of pending assignments is announced to the adjuster.
#pragma once

#include <cstddef>
#include <string>

namespace atcheck {

/// "You have 1 New Claim on Adjustrack!", or the plural form for two and more; "" for none.
std::string pendingText(std::size_t count);

} // namespace atcheck
