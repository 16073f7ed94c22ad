/*
 * Builds a small certificate chain in memory with OpenSSL and writes it out as PEM files for HTTPS
 * tests. The constructor makes a self-signed CA first, because its certificate and key are then
 * handed to issue() for each server certificate. issue() makes a fresh key, has the CA sign a
 * certificate for it and writes both into the folder. The CA's own key is not written out and goes
 * when the constructor ends. Failures caught by require() surface as std::runtime_error.
 */
#include "tests/assignment_api/TestPki.h"

#include <cstdio>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <string>

namespace assignment_testing {
namespace {

// unique_ptr calls this when a handle goes, so a throw from require() part way through still frees
// the key.
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Cert = std::unique_ptr<X509, CertDeleter>;

void require(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("test PKI: ") + what);
    }
}

Key newKey() {
    Key key(EVP_EC_gen("P-256"));
    require(key != nullptr, "key generation");
    return key;
}

// Builds one extension from OpenSSL's text form of its value. Both certificates go into the
// context because "hash" and "keyid" are worked out from them, not from the text alone.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "extension");
    // X509_add_ext appends a copy (-1 means at the end), so the original still has to be freed
    // here.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

/// Signs a certificate for `subjectKey`; without an issuer it signs itself as a CA.
Cert newCertificate(EVP_PKEY* subjectKey, const char* commonName, long serial, long validFromDays,
                    long validToDays, const char* subjectAltName, X509* issuer,
                    EVP_PKEY* issuerKey) {
    Cert cert(X509_new());
    require(cert != nullptr, "certificate");
    // X.509 counts versions from 0: 2 means v3, the version that may carry extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_time_adj_ex(X509_getm_notBefore(cert.get()), static_cast<int>(validFromDays), 0, nullptr);
    X509_time_adj_ex(X509_getm_notAfter(cert.get()), static_cast<int>(validToDays), 0, nullptr);
    X509_set_pubkey(cert.get(), subjectKey);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // Without an issuer the certificate is its own signer, so its subject must be filled in before
    // it is copied as the issuer name.
    X509* const signer = issuer != nullptr ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (issuer == nullptr) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        // The hash is taken from the public key set above. The "keyid" of the server certificates
        // is copied from this value, so the CA needs it before it issues.
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_alt_name, subjectAltName);
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid");
    }
    // Signing comes last because the signature covers everything set above. X509_sign returns the
    // signature's length, so success is any value above 0.
    require(X509_sign(cert.get(), issuerKey, EVP_sha256()) > 0, "signing");
    return cert;
}

void writePem(const std::filesystem::path& path, X509* cert) {
    FILE* file = std::fopen(path.c_str(), "wb");
    require(file != nullptr, "open certificate file");
    const bool ok = PEM_write_X509(file, cert) == 1;
    std::fclose(file);
    require(ok, "write certificate");
}

// With no cipher and no passphrase the key is written unencrypted, so a server can load it without
// asking.
void writePem(const std::filesystem::path& path, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "wb");
    require(file != nullptr, "open key file");
    const bool ok = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(file);
    require(ok, "write key");
}

CertifiedKey issue(const std::filesystem::path& folder, const char* name, long serial,
                   long fromDays, long toDays, const char* subjectAltName, X509* ca,
                   EVP_PKEY* caKey) {
    const Key key = newKey();
    const Cert cert =
        newCertificate(key.get(), name, serial, fromDays, toDays, subjectAltName, ca, caKey);
    CertifiedKey files{folder / (std::string(name) + ".pem"),
                       folder / (std::string(name) + "-key.pem")};
    writePem(files.certificate, cert.get());
    writePem(files.privateKey, key.get());
    return files;
}

} // namespace

TestPki::TestPki(const std::filesystem::path& folder) {
    const Key caKey = newKey();
    const Cert ca =
        newCertificate(caKey.get(), "Throw-away Test CA", 1, -1, 2, nullptr, nullptr, caKey.get());
    caCertificate = folder / "ca.pem";
    writePem(caCertificate, ca.get());

    // Both names are listed because a client checks an IP address and a host name against
    // different kinds of entry.
    const char* const loopback = "IP:127.0.0.1,DNS:localhost";
    // Days count from now: -1 to 2 is valid with a day's slack for the clock, -10 to -1 has ended.
    good = issue(folder, "good", 2, -1, 2, loopback, ca.get(), caKey.get());
    expired = issue(folder, "expired", 3, -10, -1, loopback, ca.get(), caKey.get());
    // Signer and dates match those of `good`, which leaves the host name as the reason to refuse
    // it.
    wrongHost = issue(folder, "wrong-host", 4, -1, 2, "DNS:service.elsewhere.example", ca.get(),
                      caKey.get());
}

} // namespace assignment_testing
