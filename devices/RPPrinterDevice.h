// TRPPrinterDevice: the printer. The program has one (SharedPrinterDevice()); it holds the list
// of installed printers, the selected printer with its device settings, and runs print jobs
// through the print service (CUPS).
//
// The device holds at most one drawing context: none, an information context (to measure and to
// read the page geometry) or a printing context (while a job runs). Settings changed while idle
// reach the information context when it is next asked for a size; between pages of a job
// orientation and paper source reach the next sheet.
//
// Copies, collation and duplex are job options that the spooler carries out: every page is
// drawn once. Raw device data has no place in a page job handed to CUPS (the spooler builds the
// printer's language itself), so RawOut consumes it without effect.
#pragma once

#include "devices/RPDevice.h"
#include "devices/SurfaceTextWidth.h"
#include "platform/printing/DeviceSettings.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
struct PrinterDriver;
class PrintContext;
} // namespace platform

namespace preview {

/// The printer list's index before a printer has been chosen.
inline constexpr int kNoPrinterIndex = -2;

/// Shown when a context cannot be made: device name, port, driver.
inline constexpr std::string_view kMsgInvalidPrinter = "Invalid Printer - %0:s on %1:s (%2:s)";

enum class TRPContextKind { None, Information, Printing };

class TRPPrinterDevice final : public TRPBaseDevice {
public:
    TRPPrinterDevice();
    ~TRPPrinterDevice() override;

    // --- Drawing ------------------------------------------------------------------------------

    /// The printer canvas: the surface of the context held (an information context is opened
    /// for it when none is). None without printers.
    platform::gdi::Surface* Canvas() override;
    /// The context's resolution; 100 when there is none.
    int XDPI() const override;
    int YDPI() const override;
    TRPMargins UnprintableMargins() const override;

    // --- What the device offers ---------------------------------------------------------------

    std::vector<TRPNamedCode> Bins() override;
    std::vector<TRPNamedCode> Papers() override;
    std::vector<std::string> Fonts() override;
    /// Enumerated once and kept.
    std::vector<TRPDeviceItem> Printers() override;

    // --- Settings -----------------------------------------------------------------------------

    int GetOrientation() const override;
    void SetOrientation(int orientation) override;
    int MaxCopies() const override;
    void SetCopies(int copies) override;
    int GetCopies() const override;
    void SetDuplex(int duplex) override;
    int GetDuplex() const override;
    void SetCollate(bool collate) override;
    bool GetCollate() const override;
    /// The printable area of the context, after applying changed settings.
    int PageHeight() const override;
    int PageWidth() const override;
    /// Measured on the printer canvas in `font` (its height at least one pixel).
    int TextWidth(std::string_view text, const TRPTextFont& font) const override;

    // --- Jobs ---------------------------------------------------------------------------------

    /// Consumed: a CUPS page job carries drawings, not printer language.
    void RawOut(std::span<const std::uint8_t> data) override;
    void BeginDocAndPage() override;
    /// A job on the selected printer named by the title; no page is open yet.
    void BeginDoc() override;
    void EndDoc() override;
    void AbortDoc() override;
    void NewPage() override;
    void NextSheet(bool start) override;

    // --- Paper --------------------------------------------------------------------------------

    bool SelectBinByName(std::string_view name, bool exact) override;
    bool SelectPaperByName(std::string_view name, bool exact) override;
    void GetCustomPaperLimits(TRPPaperLimits& limits) const override;
    bool SetPaperSize(int code, int width, int length) override;
    bool IsBinAvailable(int bin) const override;
    bool IsPaperAvailable(int code) const override;
    bool OrientationSupported() const override;
    bool DuplexSupported() const override;
    bool CollateSupported() const override;

    // --- The printer --------------------------------------------------------------------------

    /// The selected printer's index in Printers(); the default printer is selected on the
    /// first call (unless a job runs). NoPrinterIndex while none is selected.
    int PrinterIndex() const;
    /// Selects the first printer whose name matches (see the cpp); gives whether one did.
    bool SelectPrinterByName(std::string_view name, bool exact);
    /// True when no printer is installed or none can be selected; kept until a printer is
    /// selected anew.
    bool NoPrinters() const;
    /// The print setup dialog on the selected printer. Confirmed: the printer and settings
    /// chosen there become the selected ones, kept when that printer is selected again.
    bool PrinterSetupDialog();

    /// The selected printer's queue name, its driver (the queue's make and model) and its port
    /// (where the queue sends its output: the device URI as the scheduler shows it, without
    /// user name and password); empty without a printer.
    std::string DeviceName() const override;
    std::string DriverName() const override;
    std::string PortName() const override;
    /// The selected printer's settings; nullptr without one.
    platform::DeviceSettings* DevMode();
    const platform::DeviceSettings* DevMode() const;

    /// Opens a context of `kind` (an information request keeps a printing context). Fails with
    /// MsgInvalidPrinter filled in when the print service refuses the printer.
    void SetContext(TRPContextKind kind) const;
    TRPContextKind ContextKind() const { return contextKind_; }
    bool SettingsChanged() const { return settingsChanged_; }
    bool SettingsFromDialog() const { return settingsFromDialog_; }
    bool PageOpen() const { return pageOpen_; }
    /// For callers that change DevMode() directly: the next sheet or size query applies it.
    void MarkSettingsChanged() { settingsChanged_ = true; }

private:
    void requireIdle() const;
    void requirePrinting() const;
    void selectDefaultPrinter() const;
    void selectPrinter(int index) const;
    void releasePrinter() const;
    /// Resets the context with changed settings (only an information context unless forced).
    void applyChangedSettings(bool force) const;
    void startPage();
    void endPage();
    platform::DeviceSettings* settings() const;
    const platform::PrinterDriver* driver() const;
    /// Selects the item of the driver's `list` (its bins or papers) that the name matches as
    /// SelectBinByName says: its code goes into `setting`, and `field` and the settings are
    /// marked changed, unless the code is there already. Gives whether one was found.
    template <typename Item>
    bool selectByName(std::vector<Item> platform::PrinterDriver::*list, std::string_view name,
                      bool exact, int platform::DeviceSettings::*setting,
                      platform::DeviceSettingsField field);

    // Printers are chosen, opened and measured on demand, also from const questions.
    mutable std::optional<std::vector<TRPDeviceItem>> printers_;
    mutable int printerIndex_ = kNoPrinterIndex;
    mutable std::string deviceName_;
    mutable std::string driverName_;
    mutable std::string portName_;
    mutable std::unique_ptr<platform::PrinterDriver> driver_;
    mutable std::optional<platform::DeviceSettings> settings_;
    mutable std::unique_ptr<platform::PrintContext> context_;
    mutable TRPContextKind contextKind_ = TRPContextKind::None;
    mutable std::optional<std::vector<std::string>> fonts_;
    mutable std::optional<bool> noPrinters_;
    mutable bool settingsChanged_ = false;
    mutable bool settingsFromDialog_ = false;
    bool pageOpen_ = false;
};

/// The program's printer, made on first use and destroyed when the program ends.
TRPPrinterDevice& SharedPrinterDevice();

} // namespace preview
