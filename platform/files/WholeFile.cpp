/*
 * Writes output through a Qt file device picked by what the path currently names. A QSaveFile
 * collects the data in a temporary file and renames it on commit, while a plain QFile writes
 * straight to the target. The free functions tell the two apart by dynamic_cast, so callers
 * holding only a QFileDevice can finish either kind.
 */
#include "platform/files/WholeFile.h"

#include "platform/core/Errors.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <filesystem>
#include <system_error>

namespace platform {

std::string cannotCreate(const std::string& path) {
    return "Cannot create file \"" + path + "\".";
}

// The temporary file lives next to the target, so that the last step is a rename within one
// file system.
std::unique_ptr<QFileDevice> wholeFileDevice(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // A missing path, or one whose status cannot be read, counts as not existing and gets the
    // QSaveFile.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return std::make_unique<QFile>(QString::fromStdString(path));
    }
    return std::make_unique<QSaveFile>(QString::fromStdString(path));
}

bool commitWholeFile(QFileDevice& file) {
    auto* const saveFile = dynamic_cast<QSaveFile*>(&file);
    // A plain QFile has nothing to rename, so flushing its buffer is the whole commit.
    return saveFile != nullptr ? saveFile->commit() : file.flush();
}

void discardWholeFile(QFileDevice& file) {
    if (auto* const saveFile = dynamic_cast<QSaveFile*>(&file)) {
        saveFile->cancelWriting();
    }
}

WholeFile::WholeFile(const std::string& path)
    : path_(path)
    , file_(wholeFileDevice(path)) {
    if (!file_->open(QIODevice::WriteOnly)) {
        throw EFOpenError(cannotCreate(path_));
    }
}

WholeFile::~WholeFile() = default;

QIODevice& WholeFile::device() {
    return *file_;
}

void WholeFile::commit() {
    if (!commitWholeFile(*file_)) {
        throw EFOpenError(cannotCreate(path_));
    }
}

void writeWholeFile(const std::string& path, const std::function<bool(QIODevice&)>& write) {
    WholeFile file(path);
    // Throwing before commit() destroys the QSaveFile uncommitted, which leaves the old target in
    // place.
    if (!write(file.device())) {
        throw EFOpenError(cannotCreate(path));
    }
    file.commit();
}

} // namespace platform
