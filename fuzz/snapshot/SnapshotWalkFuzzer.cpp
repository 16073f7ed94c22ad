// Reads the header of arbitrary bytes and walks their page links page by page, forwards,
// backwards and to the middle: any input must end in a clear failure or a finished walk, never a
// crash or a hang.
#include "platform/core/Errors.h"
#include "snapshot/SnapshotInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    snapshot::TSnapshotInput input;
    input.SetStreamMode(snapshot::smUser);
    input.AttachStream(&stream);
    try {
        input.BeginRun();
        const std::uint16_t count = input.PageCount();
        snapshot::PageRecordBytes(input);
        input.GotoPage(count);
        input.GotoPage(0);
        input.GotoPage(static_cast<std::uint16_t>(count / 2));
        input.GotoPage(0xFFFF);
        input.Reader().readVariableValue();
    } catch (const platform::Exception&) {
    }
    return 0;
}
