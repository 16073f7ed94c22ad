// An output device with a simple, exact width rule, so that tests can predict every width the
// report engine measures: each byte is half the font's pixel height wide, one pixel more in
// bold.
#pragma once

#include "devices/RPDevice.h"

#include <string_view>

namespace testing_support {

class MeasuringDevice : public preview::TRPBaseDevice {
public:
    explicit MeasuringDevice(int dpi = 100)
        : dpi_(dpi) {
        setPageSizeInches(8.5, 11);
    }
    int XDPI() const override { return dpi_; }
    int YDPI() const override { return dpi_; }
    int TextWidth(std::string_view text, const preview::TRPTextFont& font) const override {
        return static_cast<int>(text.size()) * (font.Height / 2 + (font.Bold ? 1 : 0));
    }

private:
    int dpi_;
};

} // namespace testing_support
