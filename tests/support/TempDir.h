// A private folder for one test, removed with the object.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    /// Writes `bytes` to the file `name` in the folder and returns its path.
    std::filesystem::path write(const std::string& name,
                                const std::vector<unsigned char>& bytes) const;
    std::filesystem::path write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

/// The whole content of a file.
std::vector<unsigned char> readFile(const std::filesystem::path& path);
/// The whole content of a file, as text.
std::string readText(const std::filesystem::path& path);

/// Every name in `folder`, hidden ones and subfolders too, sorted: what a run left there.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

/// Where the repository's sources are, for fixtures committed with the tests.
std::filesystem::path sourceDir();

} // namespace testing_support
