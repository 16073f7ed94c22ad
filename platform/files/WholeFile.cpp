/*
 * Passes writes on to a QSaveFile, or to a plain QFile when the path exists but is no regular
 * file. writeData notes the first short write in failed_, and commit reads it to choose between
 * putting the file in place and dropping it. The order is open, write, commit; closing or
 * destroying the device while it is still open discards the output.
 */
#include "platform/files/WholeFile.h"

#include "platform/core/Errors.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// The temporary file lives next to the target, so that the last step is a rename within one
// file system.
std::unique_ptr<QFileDevice> fileFor(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return std::make_unique<QFile>(QString::fromStdString(path));
    }
    return std::make_unique<QSaveFile>(QString::fromStdString(path));
}

} // namespace

std::string cannotCreate(const std::string& path) {
    return "Cannot create file \"" + path + "\".";
}

WholeFile::WholeFile(const std::string& path)
    : path_(path)
    , file_(fileFor(path)) {}

WholeFile::~WholeFile() {
    if (isOpen()) {
        discard();
    }
}

bool WholeFile::open(OpenMode mode) {
    // ReadWrite contains the ReadOnly bit, so it is refused too.
    if (isOpen() || mode.testFlag(ReadOnly) || !file_->open(mode)) {
        return false;
    }
    failed_ = false;
    return QIODevice::open(mode);
}

void WholeFile::close() {
    if (isOpen()) {
        discard();
    }
    QIODevice::close();
}

bool WholeFile::isSequential() const {
    return file_->isSequential();
}

bool WholeFile::seek(qint64 pos) {
    // The inner file moves first; if it refuses, this device's own position stays put.
    return file_->seek(pos) && QIODevice::seek(pos);
}

void WholeFile::commit() {
    if (!isOpen()) {
        throw EFOpenError(cannotCreate(path_));
    }
    // What the file still buffers is written here, and may find the disk full too.
    bool written = !failed_ && file_->flush();
    if (auto* const saveFile = dynamic_cast<QSaveFile*>(file_.get())) {
        if (written) {
            written = saveFile->commit();
        } else {
            discard();
        }
    } else {
        file_->close();
        // Read after close, so that an error met while closing counts too.
        written = written && file_->error() == QFileDevice::NoError;
    }
    // The base version is called because WholeFile::close would discard. It runs before the throw,
    // so the destructor finds the device closed.
    QIODevice::close();
    if (!written) {
        throw EFOpenError(cannotCreate(path_));
    }
}

qint64 WholeFile::readData(char*, qint64) {
    return -1;
}

qint64 WholeFile::writeData(const char* data, qint64 size) {
    if (failed_) {
        return -1;
    }
    // A partial write counts as a failure: 1000 bytes taken of 4096 sets failed_, and commit then
    // refuses.
    if (file_->write(data, size) != size) {
        failed_ = true;
        return -1;
    }
    return size;
}

void WholeFile::discard() {
    if (auto* const saveFile = dynamic_cast<QSaveFile*>(file_.get())) {
        // A commit after cancelling removes the temporary file at once.
        saveFile->cancelWriting();
        saveFile->commit();
    } else {
        file_->close();
    }
}

void writeWholeFile(const std::string& path, const std::function<bool(QIODevice&)>& write) {
    WholeFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw EFOpenError(cannotCreate(path));
    }
    // Throwing with the device still open makes the destructor discard the output.
    if (!write(file)) {
        throw EFOpenError(cannotCreate(path));
    }
    file.commit();
}

} // namespace platform
