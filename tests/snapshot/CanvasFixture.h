// A report canvas drawing on a recording surface through a device with exact text widths, so
// that tests can assert every device-pixel argument the canvas hands to the surface.
#pragma once

#include "snapshot/RPCanvas.h"
#include "tests/platform/gdi/RecordingSurface.h"
#include "tests/snapshot/MeasuringDevice.h"

#include <gtest/gtest.h>

namespace testing_support {

/// The measuring device's widths, drawing on a recording surface.
class RecordingDevice final : public MeasuringDevice {
public:
    RecordingDevice(RecordingSurface& surface, int dpi)
        : MeasuringDevice(dpi)
        , surface_(surface) {}
    platform::gdi::Surface* Canvas() override { return &surface_; }

private:
    RecordingSurface& surface_;
};

class TestCanvas final : public snapshot::TCanvasReport {
public:
    snapshot::TDestination kind = snapshot::rdPreview;
    snapshot::TDestination DestinationKind() const override { return kind; }
};

class CanvasTest : public ::testing::Test {
protected:
    explicit CanvasTest(int dpi = 100)
        : device(surface, dpi) {
        canvas.SetDevice(&device);
    }
    ~CanvasTest() override {
        if (canvas.Printing()) {
            canvas.EndDoc();
        }
    }
    /// Starts the run and forgets the calls made so far.
    void start(double zoom = 100) {
        canvas.BeginDoc();
        canvas.SetZoom(zoom);
        surface.clear();
    }
    /// The calls that draw, without the state changes around them.
    std::vector<std::string> drawingCalls(std::initializer_list<std::string_view> prefixes) {
        std::vector<std::string> out;
        for (const std::string& call : surface.calls()) {
            for (const std::string_view prefix : prefixes) {
                if (call.starts_with(prefix)) {
                    out.push_back(call);
                    break;
                }
            }
        }
        return out;
    }

    RecordingSurface surface;
    RecordingDevice device;
    TestCanvas canvas;
};

} // namespace testing_support
