// Reads the bytes as a TrueType face's header, as the index of the windows' faces does.
#include "platform/gdi/WindowsFonts.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer face(&bytes);
    face.open(QIODevice::ReadOnly);
    const platform::FaceHeader header = platform::readFaceHeader(face);
    for (const QString& name : header.names) {
        if (name.isEmpty() || name != name.toCaseFolded()) {
            __builtin_trap();
        }
    }
    return 0;
}
