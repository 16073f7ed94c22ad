/*
 * Builds a ZIP archive entry by entry with libzip and turns a failure into an exception after
 * releasing the archive handle. An existing file at the path is replaced.
 */
#include "tests/support/ZipFixture.h"

#include <zip.h>

#include <stdexcept>

namespace testing_support {

void writeZipArchive(const std::filesystem::path& path,
                     const std::vector<ZipFixtureEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error("cannot create " + path.string());
    }
    for (const ZipFixtureEntry& entry : entries) {
        // The final 0 leaves the buffer with the caller: libzip reads it during zip_close, so the
        // entries must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        const zip_int64_t index =
            zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds.
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + entry.name);
        }
        const auto at = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(archive, at, ZIP_CM_STORE, 0);
        if (entry.encrypted &&
            zip_file_set_encryption(archive, at, ZIP_EM_AES_256, "secret") != 0) {
            zip_discard(archive);
            throw std::runtime_error("cannot encrypt " + entry.name);
        }
    }
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the handle open, so it still has to be discarded.
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace testing_support
