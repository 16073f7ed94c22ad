/*
 * Gives a test a folder of its own and the helpers to fill it and read it back. The constructor
 * creates the folder under the system's temporary path, and the destructor removes it with
 * whatever the test left inside. The reading and listing functions are free functions and work on
 * other paths too.
 */
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "valmor-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs a writable string, and path_ is taken
    // only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests make files read-only on purpose; make them removable again first.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        // Adding keeps the other bits: 0400 becomes 0700. A subfolder is changed before the
        // iterator steps into it, so a closed one can still be entered.
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name,
                                     const std::vector<unsigned char>& bytes) const {
    const auto file = path_ / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& text) const {
    return write(name, std::vector<unsigned char>(text.begin(), text.end()));
}

std::vector<unsigned char> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators keep whitespace. A file that cannot be opened gives an empty result.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const std::filesystem::path& path) {
    const std::vector<unsigned char> bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::filesystem::path sourceDir() {
    if (const char* dir = std::getenv("VALMOR_TEST_SOURCE_DIR")) {
        return dir;
    }
    return std::filesystem::current_path();
}

} // namespace testing_support
