/*
 * Words the number of new claims for display, with singular, plural and empty forms.
 */
#include "claimcheck/PendingText.h"

namespace claimcheck {

std::string PendingText(std::size_t count) {
    if (count == 0) {
        return {};
    }
    if (count == 1) {
        return "You have 1 New Claim on Adjustrack!";
    }
    return "You have " + std::to_string(count) + " New Claims on Adjustrack!";
}

} // namespace claimcheck
