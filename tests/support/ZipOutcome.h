// How taking an entry's data out of a ZIP archive ended, told apart by the failure thrown.
#pragma once

#include "platform/zip/ZipArchive.h"

namespace testing_support {

enum class ZipOutcome { Taken, LimitExceeded, Damaged, Encrypted, OtherFailure };

/// Runs `take` (an extraction or a read of one entry) and names how it ended. An OtherFailure
/// is any other ZIP failure: an archive that cannot be opened, a write that fails.
template <typename Take>
ZipOutcome zipOutcomeOf(const Take& take) {
    try {
        take();
        return ZipOutcome::Taken;
    } catch (const platform::EZipLimitExceeded&) {
        return ZipOutcome::LimitExceeded;
    } catch (const platform::EZipEntryDamaged&) {
        return ZipOutcome::Damaged;
    } catch (const platform::EZipEntryEncrypted&) {
        return ZipOutcome::Encrypted;
    } catch (const platform::EZipError&) {
        return ZipOutcome::OtherFailure;
    }
}

} // namespace testing_support
