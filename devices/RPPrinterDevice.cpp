/*
 * Drives a print queue through two objects: a settings record that the setters edit, and a context
 * that measures or prints with it. Queries reach the printer through PrinterIndex, which opens the
 * default queue on first use. Outside a job an information context answers them; BeginDoc swaps it
 * for a printing context, which EndDoc drops. Changed settings are only marked at first, and reach
 * an information context at the next page size query, a printing one between two sheets. A job
 * runs BeginDoc, pages, then EndDoc or AbortDoc, and the page calls throw outside it.
 */
#include "devices/RPPrinterDevice.h"

#include "platform/core/AnsiCase.h"
#include "platform/core/Errors.h"
#include "platform/core/TextCodec.h"
#include "platform/gdi/Surface.h"
#include "platform/printing/PrintContext.h"
#include "platform/printing/PrintQueues.h"
#include "platform/printing/PrintSetupDialog.h"

#include <algorithm>
#include <exception>

namespace preview {

using platform::DeviceSettings;

namespace {

// Without a context the old platform's resolution query answers 0, which reads as 100.
constexpr int kFallbackResolution = 100;
// Upper bound given when the driver states no range for custom paper; in tenths of a millimetre it
// is about 3.28 m.
constexpr int kUnlimitedPaper = 32767;

// An empty needle is found in every haystack, so an inexact search for an empty name takes the
// first entry.
bool containsNoCase(std::string_view haystack, std::string_view needle) {
    return platform::upperAscii(haystack).find(platform::upperAscii(needle)) != std::string::npos;
}

std::string longName(const TRPDeviceItem& item) {
    return item.DeviceName + " on " + item.PortName;
}

// The three %n:s of the invalid-printer message.
std::string invalidPrinterMessage(const std::string& device, const std::string& port,
                                  const std::string& driver) {
    // The template must hold the markers for 0 (device), 1 (port) and 2 (driver): a missing one
    // makes find return npos, and replace then throws std::out_of_range.
    std::string message(kMsgInvalidPrinter);
    const std::string* values[] = {&device, &port, &driver};
    for (int i = 0; i < 3; ++i) {
        const std::string marker = "%" + std::to_string(i) + ":s";
        message.replace(message.find(marker), marker.size(), *values[i]);
    }
    return message;
}

// The first match in list order wins. The result points into `items`, so it must not outlive that
// vector.
template <typename Item>
const Item* findByName(const std::vector<Item>& items, std::string_view name, bool exact) {
    for (const Item& item : items) {
        if (exact ? item.name == name : containsNoCase(item.name, name)) {
            return &item;
        }
    }
    return nullptr;
}

/// The names and codes of a driver's bins or papers.
template <typename Item>
std::vector<TRPNamedCode> namedCodes(const std::vector<Item>& items) {
    std::vector<TRPNamedCode> named;
    named.reserve(items.size());
    for (const Item& item : items) {
        named.push_back({item.name, item.code});
    }
    return named;
}

} // namespace

TRPPrinterDevice::TRPPrinterDevice() = default;

TRPPrinterDevice::~TRPPrinterDevice() = default;

// --- The printer -----------------------------------------------------------------------------

std::vector<TRPDeviceItem> TRPPrinterDevice::Printers() {
    // An empty list is remembered as well, because the optional then holds a value; the queues are
    // not asked for again on each call.
    if (!printers_) {
        // Queues have names only (like network printers of the old platform): the driver and
        // port of an entry stay empty.
        std::vector<TRPDeviceItem> list;
        for (std::string& name : platform::printQueueNames()) {
            list.push_back({std::move(name), {}, {}});
        }
        printers_ = std::move(list);
    }
    return *printers_;
}

// Selects the default printer on first need, which is why const getters can change the selection.
// It does not do so during a job, since selecting a printer drops the current context and with it
// the document being printed.
int TRPPrinterDevice::PrinterIndex() const {
    if (printerIndex_ == kNoPrinterIndex && !printing_) {
        selectDefaultPrinter();
    }
    return printerIndex_;
}

void TRPPrinterDevice::selectDefaultPrinter() const {
    const std::vector<TRPDeviceItem> list = const_cast<TRPPrinterDevice*>(this)->Printers();
    if (list.empty()) {
        return;
    }
    const std::string wanted = platform::defaultPrintQueueName();
    // Falls back to the last queue when no default is named or its name is not in the list: with
    // three queues, index 2.
    int index = static_cast<int>(list.size()) - 1;
    if (!wanted.empty()) {
        const auto hit = std::ranges::find_if(list, [&](const TRPDeviceItem& item) {
            return platform::equalsIgnoringAsciiCase(item.DeviceName, wanted);
        });
        if (hit != list.end()) {
            index = static_cast<int>(hit - list.begin());
        }
    }
    selectPrinter(index);
}

// Reselecting the current printer or passing an index outside the list changes nothing. Otherwise
// the old printer is released before the new queue is opened, so a queue that fails to open leaves
// the device with no printer selected, and the next PrinterIndex call outside a job tries the
// default one.
void TRPPrinterDevice::selectPrinter(int index) const {
    if (index == printerIndex_) {
        return;
    }
    const std::vector<TRPDeviceItem> list = const_cast<TRPPrinterDevice*>(this)->Printers();
    if (index < 0 || index >= static_cast<int>(list.size())) {
        return;
    }
    releasePrinter();
    noPrinters_.reset();
    const TRPDeviceItem& item = list[static_cast<std::size_t>(index)];
    std::optional<platform::PrinterDriver> opened = platform::openPrintQueue(item.DeviceName);
    if (!opened) {
        return;
    }
    // The list names queues only; the opened queue tells its driver and where it prints.
    deviceName_ = item.DeviceName;
    driverName_ = item.DriverName.empty() ? opened->makeAndModel : item.DriverName;
    portName_ = item.PortName.empty() ? opened->deviceUri : item.PortName;
    driver_ = std::make_unique<platform::PrinterDriver>(std::move(*opened));
    // Settings just confirmed in the setup dialog survive the change to the printer chosen there;
    // any other selection starts from the driver's defaults. Clearing the flag afterwards makes
    // the next change of printer start from defaults again.
    if (!settingsFromDialog_ || !settings_) {
        settings_ = driver_->defaults;
    }
    settingsFromDialog_ = false;
    printerIndex_ = index;
}

// Drops the context first, as it was made from the driver and settings released after it. Settings
// from the dialog are spared for selectPrinter to take over.
void TRPPrinterDevice::releasePrinter() const {
    SetContext(TRPContextKind::None);
    if (!settingsFromDialog_) {
        settings_.reset();
    }
    driver_.reset();
    fonts_.reset();
    deviceName_.clear();
    driverName_.clear();
    portName_.clear();
    printerIndex_ = kNoPrinterIndex;
}

// Throws during a job. The result tells that a listed name matched, not that its queue could be
// opened.
bool TRPPrinterDevice::SelectPrinterByName(std::string_view name, bool exact) {
    requireIdle();
    const std::vector<TRPDeviceItem> list = Printers();
    const bool withPort = name.find(" on ") != std::string_view::npos;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Only an exact name without " on " is compared as a whole and with its case. All others
        // are searched for, ignoring case, within "device on port", so "laser" finds a queue
        // called "Office Laser".
        const bool match = exact && !withPort ? list[i].DeviceName == name
                                              : containsNoCase(longName(list[i]), name);
        if (match) {
            selectPrinter(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

bool TRPPrinterDevice::NoPrinters() const {
    if (!noPrinters_) {
        // The order of the conditions matters: PrinterIndex may open the default printer and so
        // fill driver_, which is tested last.
        const bool none = const_cast<TRPPrinterDevice*>(this)->Printers().empty() ||
                          PrinterIndex() < 0 || !driver_;
        // Selecting a printer clears the answer; only now is it final.
        noPrinters_ = none;
    }
    return *noPrinters_;
}

bool TRPPrinterDevice::PrinterSetupDialog() {
    SetContext(TRPContextKind::Information);
    bool confirmed = false;
    if (const platform::PrinterDriver* current = driver()) {
        const std::optional<platform::PrintSetupChoice> choice =
            platform::showPrintSetupDialog(*current, *settings_);
        if (choice) {
            // Settings and flag must be stored before the printer is selected, or selectPrinter
            // would replace the user's choices with the driver's defaults.
            settings_ = choice->settings;
            settingsFromDialog_ = true;
            SelectPrinterByName(choice->printer, true);
            confirmed = true;
        }
    }
    MarkSettingsChanged();
    return confirmed;
}

std::string TRPPrinterDevice::DeviceName() const {
    // Called for its effect: it selects the default printer if there is none yet, which fills in
    // the name returned below.
    PrinterIndex();
    return deviceName_;
}

std::string TRPPrinterDevice::DriverName() const {
    PrinterIndex();
    return driverName_;
}

std::string TRPPrinterDevice::PortName() const {
    PrinterIndex();
    return portName_;
}

DeviceSettings* TRPPrinterDevice::DevMode() {
    return settings();
}

const DeviceSettings* TRPPrinterDevice::DevMode() const {
    return settings();
}

// Gives a pointer into the device's own record, or null when it holds none. Selecting another
// printer may replace or empty that record, so callers fetch the pointer anew and do not keep it.
DeviceSettings* TRPPrinterDevice::settings() const {
    PrinterIndex();
    return settings_ ? &*settings_ : nullptr;
}

const platform::PrinterDriver* TRPPrinterDevice::driver() const {
    PrinterIndex();
    return driver_.get();
}

// --- Contexts --------------------------------------------------------------------------------

void TRPPrinterDevice::SetContext(TRPContextKind kind) const {
    // A printing context can answer measuring queries too. Without this exit, asking for a width
    // in the middle of a job would replace the context and lose the document.
    if (kind == TRPContextKind::Information && contextKind_ == TRPContextKind::Printing) {
        return;
    }
    if (kind == contextKind_ && (kind == TRPContextKind::None || context_)) {
        return;
    }
    // The old context stays alive in `old` until the new one has taken over its drawing state. The
    // kind is set to None at once, so a missing printer or the exception below leaves no kind
    // without a context, and a nested call with None, made when driver() has to select a printer,
    // returns immediately.
    std::unique_ptr<platform::PrintContext> old = std::move(context_);
    contextKind_ = TRPContextKind::None;
    if (kind == TRPContextKind::None) {
        return;
    }
    const platform::PrinterDriver* current = driver();
    if (!current) {
        return;
    }
    context_ = platform::PrintContext::create(*current, *settings_,
                                              kind == TRPContextKind::Printing
                                                  ? platform::PrintContext::Kind::Printing
                                                  : platform::PrintContext::Kind::Information);
    if (!context_) {
        throw platform::EReportError(invalidPrinterMessage(deviceName_, portName_, driverName_));
    }
    if (old) {
        context_->takeDrawingState(old->surface());
    }
    contextKind_ = kind;
    // The new context was made from the current settings.
    settingsChanged_ = false;
}

// Without `force` only an information context is reset. A printing context waits for NewPage or
// NextSheet, which pass true once the page is closed; an orientation set in mid-page therefore
// leaves the open page's size alone and counts from the next sheet.
void TRPPrinterDevice::applyChangedSettings(bool force) const {
    if (!settingsChanged_ || !context_) {
        return;
    }
    if (!force && contextKind_ != TRPContextKind::Information) {
        return;
    }
    context_->reset(*settings_);
    settingsChanged_ = false;
}

// The surface belongs to the current context, so the pointer is good only until BeginDoc, EndDoc
// or a change of printer replaces that context. Null without a printer.
platform::gdi::Surface* TRPPrinterDevice::Canvas() {
    SetContext(TRPContextKind::Information);
    return context_ ? &context_->surface() : nullptr;
}

int TRPPrinterDevice::XDPI() const {
    SetContext(TRPContextKind::Information);
    const int dpi = context_ ? context_->dpiX() : 0;
    // Never 0, so callers may divide by the resolution even without a printer.
    return dpi != 0 ? dpi : kFallbackResolution;
}

int TRPPrinterDevice::YDPI() const {
    SetContext(TRPContextKind::Information);
    const int dpi = context_ ? context_->dpiY() : 0;
    return dpi != 0 ? dpi : kFallbackResolution;
}

TRPMargins TRPPrinterDevice::UnprintableMargins() const {
    SetContext(TRPContextKind::Information);
    if (!context_) {
        return {};
    }
    const platform::PrintPageGeometry g = context_->geometry();
    // Right and bottom are what remains of the sheet after the offset and the printable area: a
    // physical width of 4960 with offset 100 and printable width 4760 leaves 4960 - 100 - 4760 =
    // 100.
    return {g.offsetX, g.offsetY, g.physicalWidth - g.offsetX - g.printableWidth,
            g.physicalHeight - g.offsetY - g.printableHeight};
}

// Measures the printable area, not the whole sheet. Pending settings are applied first, so outside
// a job a new paper or orientation shows at once.
int TRPPrinterDevice::PageHeight() const {
    SetContext(TRPContextKind::Information);
    applyChangedSettings(false);
    return context_ ? context_->geometry().printableHeight : 0;
}

int TRPPrinterDevice::PageWidth() const {
    SetContext(TRPContextKind::Information);
    applyChangedSettings(false);
    return context_ ? context_->geometry().printableWidth : 0;
}

int TRPPrinterDevice::TextWidth(std::string_view text, const TRPTextFont& font) const {
    platform::gdi::Surface* canvas = const_cast<TRPPrinterDevice*>(this)->Canvas();
    return canvas ? SurfaceTextWidth(*canvas, text, font) : 0;
}

// --- What the device offers ------------------------------------------------------------------

std::vector<TRPNamedCode> TRPPrinterDevice::Bins() {
    const platform::PrinterDriver* current = driver();
    return current ? namedCodes(current->bins) : std::vector<TRPNamedCode>();
}

std::vector<TRPNamedCode> TRPPrinterDevice::Papers() {
    const platform::PrinterDriver* current = driver();
    return current ? namedCodes(current->papers) : std::vector<TRPNamedCode>();
}

std::vector<std::string> TRPPrinterDevice::Fonts() {
    SetContext(TRPContextKind::Information);
    if (!context_) {
        return {};
    }
    // Kept until the printer is released, so the families are looked up once for each selected
    // printer.
    if (!fonts_) {
        fonts_ = platform::printerFontFamilies();
    }
    return *fonts_;
}

// --- Settings --------------------------------------------------------------------------------

void TRPPrinterDevice::requireIdle() const {
    // Setters call this before touching the record, so a refused change leaves the settings as
    // they were.
    if (printing_) {
        throw platform::EReportError(std::string(kMsgDeviceAlreadyPrinting));
    }
}

void TRPPrinterDevice::requirePrinting() const {
    if (!printing_) {
        throw platform::EReportError(std::string(kMsgDeviceNotPrinting));
    }
}

int TRPPrinterDevice::GetOrientation() const {
    const DeviceSettings* s = settings();
    // The record counts from 1 and the device interface from 0: a stored 2 is landscape, 1 here.
    // Without settings the answer is portrait.
    return s ? s->orientation - 1 : 0;
}

// Has no idle check, so a report may turn the paper between pages of a running job; the new value
// is applied at the next sheet. A value of 2 keeps the printer's own orientation.
void TRPPrinterDevice::SetOrientation(int orientation) {
    DeviceSettings* s = settings();
    if (!s || orientation == 2) {
        return;
    }
    s->orientation = orientation + 1;
    s->fields |= platform::dmOrientation;
    MarkSettingsChanged();
}

int TRPPrinterDevice::MaxCopies() const {
    if (NoPrinters()) {
        return 1;
    }
    // NoPrinters has just answered false, which includes the test that driver_ is set.
    return driver_->maxCopies;
}

void TRPPrinterDevice::SetCopies(int copies) {
    requireIdle();
    DeviceSettings* s = settings();
    if (!s || copies <= 0 || copies >= MaxCopies()) {
        return;
    }
    s->copies = copies;
    s->fields |= platform::dmCopies;
    MarkSettingsChanged();
}

int TRPPrinterDevice::GetCopies() const {
    const DeviceSettings* s = settings();
    // A record with 0 copies, like a missing one, counts as a single copy.
    return s && s->copies != 0 ? s->copies : 1;
}

void TRPPrinterDevice::SetDuplex(int duplex) {
    requireIdle();
    DeviceSettings* s = settings();
    // Duplex is written only where the record already carries the field, so no flag has to be
    // added here, unlike for orientation and copies.
    if (!s || !s->has(platform::dmDuplex)) {
        return;
    }
    s->duplex = duplex + 1;
    MarkSettingsChanged();
}

int TRPPrinterDevice::GetDuplex() const {
    const DeviceSettings* s = settings();
    // Stored values 1 to 3 become 0 to 2; a value outside that range, such as 0, reads as simplex.
    return s && s->duplex >= 1 && s->duplex <= 3 ? s->duplex - 1 : 0;
}

void TRPPrinterDevice::SetCollate(bool collate) {
    requireIdle();
    DeviceSettings* s = settings();
    if (!s || !s->has(platform::dmCollate)) {
        return;
    }
    s->collate = collate ? 1 : 0;
    MarkSettingsChanged();
}

bool TRPPrinterDevice::GetCollate() const {
    const DeviceSettings* s = settings();
    return s && s->collate == 1;
}

// --- Jobs ------------------------------------------------------------------------------------

void TRPPrinterDevice::RawOut(std::span<const std::uint8_t> /*data*/) {}

void TRPPrinterDevice::BeginDocAndPage() {
    BeginDoc();
    startPage();
}

// Pending settings go to the information context first, then the printing context is made from the
// same record and inherits its drawing state. `printing_` is set only afterwards, so an invalid
// printer throws and leaves the device idle. Without a printer the job still runs, with no output,
// and its calls must pair up as usual.
void TRPPrinterDevice::BeginDoc() {
    requireIdle();
    applyChangedSettings(false);
    SetContext(TRPContextKind::Printing);
    printing_ = true;
    aborted_ = false;
    if (context_) {
        context_->startDocument(title_);
    }
    pageOpen_ = false;
}

void TRPPrinterDevice::EndDoc() {
    requirePrinting();
    endPage();
    // The job is over even when its document cannot be handed on (its file could not be
    // written whole): the device is left ready for the next job, and the failure goes up.
    std::exception_ptr failure;
    // An aborted job skips this step, because AbortDoc has already ended the document in its own
    // way.
    if (context_ && !aborted_) {
        try {
            context_->endDocument();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Drops the printing context; the next query outside the job creates an information context
    // from the settings then in force.
    SetContext(TRPContextKind::None);
    printing_ = false;
    aborted_ = false;
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TRPPrinterDevice::AbortDoc() {
    requirePrinting();
    if (context_) {
        context_->abortDocument();
    }
    // Must be set before EndDoc, which would otherwise hand the aborted document on as a finished
    // one.
    aborted_ = true;
    EndDoc();
}

void TRPPrinterDevice::NewPage() {
    requirePrinting();
    endPage();
    // The reset has to fall between the two pages: it brings settings changed during the last page
    // into force for the next.
    applyChangedSettings(true);
    startPage();
}

void TRPPrinterDevice::NextSheet(bool start) {
    requirePrinting();
    // No page is open after an earlier NextSheet(false), so a following NextSheet(true) must only
    // start one and not close another.
    if (pageOpen_) {
        endPage();
    }
    applyChangedSettings(true);
    if (start) {
        startPage();
    }
}

void TRPPrinterDevice::startPage() {
    if (context_) {
        context_->startPage();
    }
    // Tracked even without a context, so the page logic runs the same way when there is no
    // printer.
    pageOpen_ = true;
}

void TRPPrinterDevice::endPage() {
    if (context_) {
        context_->endPage();
    }
    pageOpen_ = false;
}

// --- Paper -----------------------------------------------------------------------------------

template <typename Item>
bool TRPPrinterDevice::selectByName(std::vector<Item> platform::PrinterDriver::*list,
                                    std::string_view name, bool exact, int DeviceSettings::*setting,
                                    platform::DeviceSettingsField field) {
    DeviceSettings* s = settings();
    if (!s) {
        return false;
    }
    const Item* item = findByName((*driver_).*list, name, exact);
    // An entry that is already selected counts as found but does not mark the settings changed,
    // which spares the context a needless reset.
    if (item && (*s).*setting != item->code) {
        (*s).*setting = item->code;
        s->fields |= field;
        MarkSettingsChanged();
    }
    return item != nullptr;
}

// Unlike the paper, the bin may be changed during a job; the new source is applied when the next
// sheet begins.
bool TRPPrinterDevice::SelectBinByName(std::string_view name, bool exact) {
    return selectByName(&platform::PrinterDriver::bins, name, exact, &DeviceSettings::defaultSource,
                        platform::dmDefaultSource);
}

bool TRPPrinterDevice::SelectPaperByName(std::string_view name, bool exact) {
    requireIdle();
    return selectByName(&platform::PrinterDriver::papers, name, exact, &DeviceSettings::paperSize,
                        platform::dmPaperSize);
}

void TRPPrinterDevice::GetCustomPaperLimits(TRPPaperLimits& limits) const {
    const platform::PrinterDriver* current = driver();
    if (!current || !current->customPaper) {
        limits = {1, kUnlimitedPaper, 1, kUnlimitedPaper};
        return;
    }
    const platform::PrinterPaperLimits& c = *current->customPaper;
    limits.minWidth = c.minWidth;
    limits.maxWidth = c.maxWidth;
    // A driver that gives no length limits reports 0 there, and the width limits stand in:
    // minWidth 900 with minLength 0 yields a minimum length of 900.
    limits.minLength = c.minLength != 0 ? c.minLength : c.minWidth;
    limits.maxLength = c.maxLength != 0 ? c.maxLength : c.maxWidth;
}

// False means either that the request was refused or that the paper is already set. A custom size
// needs both measures: 1000 by 1500 is 100 by 150 mm, while 1000 by 0 falls back to `code`.
bool TRPPrinterDevice::SetPaperSize(int code, int width, int length) {
    requireIdle();
    DeviceSettings* s = settings();
    if (!s) {
        return false;
    }
    if (width != 0 && length != 0) {
        if (s->paperSize == platform::dmPaperUser && s->paperWidth == width &&
            s->paperLength == length) {
            return false;
        }
        TRPPaperLimits limits;
        GetCustomPaperLimits(limits);
        // The limits themselves are allowed. A size outside them is refused before anything is
        // written, so the old paper stays.
        if (width < limits.minWidth || width > limits.maxWidth || length < limits.minLength ||
            length > limits.maxLength) {
            return false;
        }
        s->paperSize = platform::dmPaperUser;
        s->paperWidth = width;
        s->paperLength = length;
    } else {
        if (!IsPaperAvailable(code)) {
            return false;
        }
        if (s->paperSize == code && s->paperWidth == 0 && s->paperLength == 0) {
            return false;
        }
        s->paperSize = code;
        // Zeroed so that no earlier custom size lingers beside a standard code; the comparison
        // above relies on this to recognise an unchanged paper.
        s->paperWidth = 0;
        s->paperLength = 0;
    }
    // All three flags are set in both cases, so that the zeros of a standard paper count as well.
    s->fields |= platform::dmPaperSize | platform::dmPaperLength | platform::dmPaperWidth;
    MarkSettingsChanged();
    return true;
}

// Needs both the field in the current settings and the code in the driver's list; without a
// printer no bin is available.
bool TRPPrinterDevice::IsBinAvailable(int bin) const {
    const DeviceSettings* s = settings();
    return s && s->has(platform::dmDefaultSource) &&
           std::ranges::any_of(driver_->bins,
                               [&](const platform::PrinterBin& b) { return b.code == bin; });
}

bool TRPPrinterDevice::IsPaperAvailable(int code) const {
    const DeviceSettings* s = settings();
    return s && s->has(platform::dmPaperSize) &&
           std::ranges::any_of(driver_->papers,
                               [&](const platform::PrinterPaper& p) { return p.code == code; });
}

bool TRPPrinterDevice::OrientationSupported() const {
    const DeviceSettings* s = settings();
    return s && s->has(platform::dmOrientation);
}

bool TRPPrinterDevice::DuplexSupported() const {
    const DeviceSettings* s = settings();
    return s && s->has(platform::dmDuplex);
}

bool TRPPrinterDevice::CollateSupported() const {
    const DeviceSettings* s = settings();
    return s && s->has(platform::dmCollate);
}

// Created on the first call and kept until the program ends. All callers share its selected
// printer, settings and running job, so a change made by one is seen by the others.
TRPPrinterDevice& SharedPrinterDevice() {
    static TRPPrinterDevice device;
    return device;
}

} // namespace preview
