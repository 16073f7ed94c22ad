// TRPRenderDevice: the screen's output device. It draws on a surface the caller binds (the
// preview's page bitmap) and measures text with the program's font manager, so that widths on
// the screen do not depend on the bitmap's resolution or hinting.
#pragma once

#include "devices/RPDevice.h"

#include <memory>

namespace preview {

/// The resolution the render device reports.
inline constexpr int kRenderDeviceDpi = 600;

/// Name, driver and port of the screen.
inline constexpr std::string_view kScreenDeviceName = "Preview";
inline constexpr std::string_view kScreenDeviceDriver = "Preview";
inline constexpr std::string_view kScreenDevicePort = "Screen";

class TRPRenderDevice final : public TRPBaseDevice {
public:
    /// Counts as printing from its creation.
    TRPRenderDevice();
    ~TRPRenderDevice() override;

    /// Draws on `surface` from now on (not owned; it must outlive the binding). nullptr goes
    /// back to the device's own bitmap.
    void BindCanvas(platform::gdi::Surface* surface);
    bool Bound() const { return bound_ != nullptr; }

    /// The bound surface, or the device's own small bitmap until one is bound.
    platform::gdi::Surface* Canvas() override;
    int XDPI() const override { return kRenderDeviceDpi; }
    int YDPI() const override { return kRenderDeviceDpi; }
    /// From the font manager's width tables.
    int TextWidth(std::string_view text, const TRPTextFont& font) const override;

    std::string DeviceName() const override { return std::string(kScreenDeviceName); }
    std::string DriverName() const override { return std::string(kScreenDeviceDriver); }
    std::string PortName() const override { return std::string(kScreenDevicePort); }

private:
    platform::gdi::Surface* bound_ = nullptr;
    std::unique_ptr<platform::gdi::Surface> own_;
};

/// Binds a surface to a render device for as long as it lives: however the scope is left, a
/// playback that fails included, the device goes back to its own bitmap and keeps no pointer to
/// a surface that is about to go.
class TCanvasBinding {
public:
    TCanvasBinding(TRPRenderDevice& device, platform::gdi::Surface& surface)
        : device_(device) {
        device_.BindCanvas(&surface);
    }
    ~TCanvasBinding() { device_.BindCanvas(nullptr); }
    TCanvasBinding(const TCanvasBinding&) = delete;
    TCanvasBinding& operator=(const TCanvasBinding&) = delete;

private:
    TRPRenderDevice& device_;
};

} // namespace preview
