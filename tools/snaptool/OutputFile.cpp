#include "tools/snaptool/OutputFile.h"

#include "platform/core/Errors.h"

#include <QSaveFile>
#include <QString>

namespace snaptool {

std::string cannotCreate(const std::string& path) {
    return "Cannot create file \"" + path + "\".";
}

// The temporary file lives next to the target, so that the last step is a rename within one
// file system.
WholeFile::WholeFile(const std::string& path)
    : path_(path)
    , file_(std::make_unique<QSaveFile>(QString::fromStdString(path))) {
    if (!file_->open(QIODevice::WriteOnly)) {
        throw platform::EFOpenError(cannotCreate(path_));
    }
}

WholeFile::~WholeFile() = default;

QIODevice& WholeFile::device() {
    return *file_;
}

void WholeFile::commit() {
    if (!file_->commit()) {
        throw platform::EFOpenError(cannotCreate(path_));
    }
}

void writeWholeFile(const std::string& path, const std::function<bool(QIODevice&)>& write) {
    WholeFile file(path);
    if (!write(file.device())) {
        throw platform::EFOpenError(cannotCreate(path));
    }
    file.commit();
}

} // namespace snaptool
