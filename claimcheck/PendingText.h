// How the number of pending assignments is announced to the adjuster, in the tray program's
// balloon and tooltip and in atcheck's output alike.
#pragma once

#include <cstddef>
#include <string>

namespace claimcheck {

/// "You have 1 New Claim on Adjustrack!", or the plural form for two and more; "" for none.
std::string PendingText(std::size_t count);

} // namespace claimcheck
