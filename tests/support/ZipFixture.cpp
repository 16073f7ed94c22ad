/*
 * Makes zip archives for tests, first well-formed through libzip, then with statements that need
 * not match the data. The rewriting step works on the raw bytes of a finished file, because libzip
 * works out checksums and sizes itself. It changes the same fields in the entry's local header and
 * in its central directory header, so the two agree with each other.
 */
#include "tests/support/ZipFixture.h"

#include "tests/support/TempDir.h"

#include <zip.h>

#include <fstream>
#include <stdexcept>
#include <string_view>

namespace testing_support {

void writeZipArchive(const std::filesystem::path& path,
                     const std::vector<ZipFixtureEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error("cannot create " + path.string());
    }
    for (const ZipFixtureEntry& entry : entries) {
        // The last argument, 0, leaves the buffer with the caller. libzip reads it only in
        // zip_close, so the entries must stay alive until then.
        zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        const zip_int64_t index =
            zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes over the source only when the add succeeds; after a failure it is
            // still ours to free.
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + entry.name);
        }
        const auto at = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(archive, at, entry.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        if (entry.encrypted &&
            zip_file_set_encryption(archive, at, ZIP_EM_AES_256, "secret") != 0) {
            zip_discard(archive);
            throw std::runtime_error("cannot encrypt " + entry.name);
        }
    }
    // The file is written here. A failed close leaves the archive open, so it still has to be
    // discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path.string());
    }
}

namespace {

void putLittleEndian32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<unsigned char>(value >> (8 * i));
    }
}

std::size_t littleEndian16(const std::vector<unsigned char>& bytes, std::size_t at) {
    return bytes.at(at) | (std::size_t{bytes.at(at + 1)} << 8);
}

/// Where a kind of header keeps what restateZipEntry rewrites, from its signature on.
struct HeaderLayout {
    std::string_view signature;
    std::size_t nameLengthAt;
    std::size_t nameAt;
    std::size_t crcAt;
    // The uncompressed size; the compressed size, in the four bytes before it, is left alone.
    std::size_t sizeAt;
};

constexpr HeaderLayout kLocalHeader{"PK\x03\x04", 26, 30, 14, 22};
// The central header has an extra two-byte field near its start, which moves the checksum from 14
// to 16 and the size from 22 to 24.
constexpr HeaderLayout kCentralHeader{"PK\x01\x02", 28, 46, 16, 24};

/// Restates the entry in every header of one kind; gives the number of headers rewritten.
int restateHeaders(std::vector<unsigned char>& bytes, const HeaderLayout& header,
                   const std::string& name, const ZipEntryStatement& statement) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    int rewritten = 0;
    for (std::size_t at = text.find(header.signature); at != std::string_view::npos;
         at = text.find(header.signature, at + 1)) {
        // Signature bytes can also turn up inside entry data, so the name must match as well. The
        // bounds test comes first because the other two read within that range. Comparing lengths
        // keeps "a" from matching an entry called "ab".
        if (at + header.nameAt + name.size() > bytes.size() ||
            littleEndian16(bytes, at + header.nameLengthAt) != name.size() ||
            text.substr(at + header.nameAt, name.size()) != name) {
            continue;
        }
        if (statement.crc) {
            putLittleEndian32(bytes, at + header.crcAt, *statement.crc);
        }
        if (statement.size) {
            putLittleEndian32(bytes, at + header.sizeAt, *statement.size);
        }
        ++rewritten;
    }
    return rewritten;
}

} // namespace

void restateZipEntry(const std::filesystem::path& path, const std::string& name,
                     const ZipEntryStatement& statement) {
    std::vector<unsigned char> bytes = readFile(path);
    const int local = restateHeaders(bytes, kLocalHeader, name, statement);
    const int central = restateHeaders(bytes, kCentralHeader, name, statement);
    // Exactly one header of each kind must have matched. The check comes before the file is opened
    // for writing, so a wrong or repeated name leaves the archive as it was.
    if (local != 1 || central != 1) {
        throw std::runtime_error("no single entry " + name + " in " + path.string());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace testing_support
