// The settings a print job is made with: our own record in place of the old platform's device
// mode. Every field comes with a flag saying the driver knows it; a setter of the printer
// device only touches fields whose flag is set, so a queue that cannot do duplex never gets a
// duplex request.
#pragma once

#include <cstdint>

namespace platform {

/// Field-present flags of DeviceSettings (bit values as the old record had them).
enum DeviceSettingsField : std::uint32_t {
    dmOrientation = 0x0001,
    dmPaperSize = 0x0002,
    dmPaperLength = 0x0004,
    dmPaperWidth = 0x0008,
    dmCopies = 0x0100,
    dmDefaultSource = 0x0200,
    dmDuplex = 0x1000,
    dmCollate = 0x8000,
};

/// Values of DeviceSettings::orientation.
inline constexpr int dmOrientPortrait = 1;
inline constexpr int dmOrientLandscape = 2;
/// Values of DeviceSettings::duplex.
inline constexpr int dmDuplexSimplex = 1;
inline constexpr int dmDuplexVertical = 2;
inline constexpr int dmDuplexHorizontal = 3;
/// DeviceSettings::paperSize of a size given by width and length.
inline constexpr int dmPaperUser = 256;

struct DeviceSettings {
    std::uint32_t fields = 0;
    int orientation = dmOrientPortrait;
    /// A standard paper code, or dmPaperUser with paperWidth × paperLength.
    int paperSize = 0;
    /// Tenths of a millimetre.
    int paperLength = 0;
    int paperWidth = 0;
    int copies = 1;
    /// A bin number of the queue's bin list.
    int defaultSource = 0;
    int duplex = dmDuplexSimplex;
    int collate = 0;

    bool has(DeviceSettingsField field) const { return (fields & field) != 0; }
    friend bool operator==(const DeviceSettings&, const DeviceSettings&) = default;
};

} // namespace platform
