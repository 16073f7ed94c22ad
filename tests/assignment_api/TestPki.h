// A throw-away certificate authority and the server certificates the HTTPS tests need.
#pragma once

#include <filesystem>

namespace assignment_testing {

struct CertifiedKey {
    std::filesystem::path certificate;
    std::filesystem::path privateKey;
};

/// Made fresh in `folder` (PEM files): a CA, and three certificates it signed.
struct TestPki {
    explicit TestPki(const std::filesystem::path& folder);

    std::filesystem::path caCertificate;
    CertifiedKey good;      ///< for 127.0.0.1 and localhost, valid now
    CertifiedKey expired;   ///< for 127.0.0.1 and localhost, ended yesterday
    CertifiedKey wrongHost; ///< valid now, for another host only
};

} // namespace assignment_testing
