/*
 * Writes an output file so that a regular target changes only when the whole content is there. The
 * constructor picks a temporary file that replaces the target on commit, or direct writing for a
 * target that exists but is no regular file. Failures to open, write or commit all throw the same
 * message.
 */
#include "tools/snaptool/OutputFile.h"

#include "platform/core/Errors.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <filesystem>
#include <system_error>

namespace snaptool {

std::string cannotCreate(const std::string& path) {
    return "Cannot create file \"" + path + "\".";
}

// The temporary file lives next to the target, so that the last step is a rename within one
// file system.
WholeFile::WholeFile(const std::string& path)
    : path_(path) {
    std::error_code error;
    // With the error code, a path that does not exist yet is no exception; it counts as not
    // special and takes the temporary file.
    const auto status = std::filesystem::status(path, error);
    const bool special =
        std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
    if (special) {
        file_ = std::make_unique<QFile>(QString::fromStdString(path));
    } else {
        file_ = std::make_unique<QSaveFile>(QString::fromStdString(path));
    }
    if (!file_->open(QIODevice::WriteOnly)) {
        throw platform::EFOpenError(cannotCreate(path_));
    }
}

WholeFile::~WholeFile() = default;

QIODevice& WholeFile::device() {
    return *file_;
}

void WholeFile::commit() {
    auto* const saveFile = dynamic_cast<QSaveFile*>(file_.get());
    const bool written = saveFile != nullptr ? saveFile->commit() : file_->flush();
    if (!written) {
        throw platform::EFOpenError(cannotCreate(path_));
    }
}

// If the callback gives false or throws, commit is not reached, and a QSaveFile then drops its
// temporary file on destruction.
void writeWholeFile(const std::string& path, const std::function<bool(QIODevice&)>& write) {
    WholeFile file(path);
    if (!write(file.device())) {
        throw platform::EFOpenError(cannotCreate(path));
    }
    file.commit();
}

} // namespace snaptool
