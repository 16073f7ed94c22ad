// Output devices: what the report canvas draws on and asks for resolution, page size, paper and
// job control.
//
// TRPBaseDevice is the interface with neutral results: a device that prints nothing, measures
// nothing and accepts every setting. The render device (a bitmap for the screen) and the printer
// device derive from it and replace what they do differently; the canvas and the snapshot writer
// only ever see this interface.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gdi {
class Surface;
}

namespace preview {

inline constexpr std::string_view kMsgDeviceAlreadyPrinting =
    "Invalid method call.  Device already printing.";
inline constexpr std::string_view kMsgDeviceNotPrinting =
    "Invalid method call.  Device is not printing.";

/// Name, driver and port of a device that is no printer and no screen.
inline constexpr std::string_view kNoDeviceName = "Render";

/// A paper source or paper size as a driver names it, with its platform code.
struct TRPNamedCode {
    std::string name;
    int code = 0;
    friend bool operator==(const TRPNamedCode&, const TRPNamedCode&) = default;
};

/// An installed printer: on current systems the device name alone, driver and port empty.
struct TRPDeviceItem {
    std::string DeviceName;
    std::string DriverName;
    std::string PortName;
    friend bool operator==(const TRPDeviceItem&, const TRPDeviceItem&) = default;
};

/// Non-printable edges of the page in device pixels.
struct TRPMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const TRPMargins&, const TRPMargins&) = default;
};

/// The range of user-defined paper sizes a driver accepts, in tenths of a millimetre.
struct TRPPaperLimits {
    int minWidth = 0;
    int maxWidth = 0;
    int minLength = 0;
    int maxLength = 0;
    friend bool operator==(const TRPPaperLimits&, const TRPPaperLimits&) = default;
};

/// The font a text is measured in, as the canvas's font object holds it.
struct TRPTextFont {
    std::string Name = "Arial";
    std::uint8_t CharSet = 1;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    /// 0 default, 1 variable, 2 fixed.
    std::uint8_t Pitch = 0;
    /// Character height in whole device pixels.
    int Height = 0;
    friend bool operator==(const TRPTextFont&, const TRPTextFont&) = default;
};

/// A page size in inches.
struct TRPPaperInches {
    double width = 0;
    double height = 0;
    friend bool operator==(const TRPPaperInches&, const TRPPaperInches&) = default;
};

/// The size of a standard platform paper code (1 to 41); 0 × 0 for -1 and 256 (user-defined),
/// std::nullopt for codes that name no standard paper.
std::optional<TRPPaperInches> StandardPaperSize(int code);

class TRPBaseDevice {
public:
    TRPBaseDevice();
    virtual ~TRPBaseDevice() = default;
    TRPBaseDevice(const TRPBaseDevice&) = delete;
    TRPBaseDevice& operator=(const TRPBaseDevice&) = delete;

    // --- Drawing ------------------------------------------------------------------------------

    /// The surface the canvas draws on; none on the base device.
    virtual platform::gdi::Surface* Canvas() { return nullptr; }
    /// Pixels per inch.
    virtual int XDPI() const { return 96; }
    virtual int YDPI() const { return 96; }
    virtual TRPMargins UnprintableMargins() const { return {}; }

    // --- What the device offers ---------------------------------------------------------------

    virtual std::vector<TRPNamedCode> Bins() { return {}; }
    virtual std::vector<TRPNamedCode> Papers() { return {}; }
    virtual std::vector<std::string> Fonts() { return {}; }
    virtual std::vector<TRPDeviceItem> Printers() { return {}; }

    // --- What the device is called ------------------------------------------------------------

    /// Name, driver and port of the device (UTF-8), as texts on its pages give them (report
    /// macros, the status line): a printer's own, fixed texts for the other kinds.
    virtual std::string DeviceName() const { return std::string(kNoDeviceName); }
    virtual std::string DriverName() const { return std::string(kNoDeviceName); }
    virtual std::string PortName() const { return std::string(kNoDeviceName); }

    // --- Settings -----------------------------------------------------------------------------

    /// 0 portrait, 1 landscape, 2 default (keep the device's).
    virtual int GetOrientation() const { return orientation_; }
    virtual void SetOrientation(int orientation) { orientation_ = orientation; }
    virtual int MaxCopies() const { return 1; }
    virtual void SetCopies(int copies) { copies_ = copies; }
    virtual int GetCopies() const { return copies_; }
    /// 0 simplex, 1 vertical, 2 horizontal.
    virtual void SetDuplex(int duplex) { duplex_ = duplex; }
    virtual int GetDuplex() const { return duplex_; }
    virtual void SetCollate(bool collate) { collate_ = collate; }
    virtual bool GetCollate() const { return collate_; }
    /// The page in device pixels.
    virtual int PageHeight() const { return pageHeight_; }
    virtual int PageWidth() const { return pageWidth_; }

    /// Width of `text` (Windows-1252 bytes) in device pixels, set in `font`. The base device
    /// cannot measure and answers 0.
    virtual int TextWidth(std::string_view text, const TRPTextFont& font) const;

    // --- Jobs ---------------------------------------------------------------------------------

    /// Passes bytes to the printer as they are; screens ignore them.
    virtual void RawOut(std::span<const std::uint8_t> data);
    virtual void BeginDocAndPage() {}
    virtual void BeginDoc() {}
    virtual void EndDoc() {}
    virtual void AbortDoc() {}
    virtual void NewPage() {}
    /// Ends the open page and starts the next one only when `start` is true.
    virtual void NextSheet(bool start);

    // --- Paper --------------------------------------------------------------------------------

    /// Selects the paper source whose name matches; `exact` asks for the same name, otherwise a
    /// case-insensitive part of the name is enough. Gives whether one was found.
    virtual bool SelectBinByName(std::string_view name, bool exact);
    virtual bool SelectPaperByName(std::string_view name, bool exact);
    /// Fills in the driver's limits; the base device knows none and leaves `limits` as it is.
    virtual void GetCustomPaperLimits(TRPPaperLimits& limits) const;
    /// A standard paper `code`, or with `width` and `length` (tenths of a millimetre) both
    /// non-zero a user-defined size. Gives whether the settings changed.
    virtual bool SetPaperSize(int code, int width, int length);
    virtual bool IsBinAvailable(int /*bin*/) const { return true; }
    virtual bool IsPaperAvailable(int /*code*/) const { return true; }
    virtual bool OrientationSupported() const { return true; }
    virtual bool DuplexSupported() const { return true; }
    virtual bool CollateSupported() const { return true; }

    // --- State --------------------------------------------------------------------------------

    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }
    bool Printing() const { return printing_; }
    bool Aborted() const { return aborted_; }
    const std::string& BinName() const { return binName_; }
    const std::string& PaperName() const { return paperName_; }

protected:
    /// Sets the page size from inches at the device's resolution; devices whose resolution
    /// differs from the base's call it from their constructor.
    void setPageSizeInches(double width, double height);

    std::string title_;
    bool printing_ = false;
    bool aborted_ = false;
    int orientation_ = 1;
    int copies_ = 1;
    int duplex_ = 0;
    bool collate_ = false;
    int pageHeight_ = 0;
    int pageWidth_ = 0;
    std::string binName_;
    std::string paperName_;
};

} // namespace preview
