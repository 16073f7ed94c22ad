/*
 * Describes print queues by merging what Qt and CUPS report about them into one PrinterDriver
 * record. Opening a queue first asks Qt whether it exists, then collects papers and duplex support
 * from Qt, and finally names, paper sources and the copy limit from CUPS. Each step adds its own
 * field flags to the driver's default settings, so a flag appears only for what the queue was
 * found to support or the spooler does itself. When CUPS gives no answer, the Qt part of the
 * record is still returned.
 */
#include "platform/printing/PrintQueues.h"

#include <QFontDatabase>
#include <QPageSize>
#include <QPrinterInfo>

#include <cmath>
#include <cups/cups.h>
#include <memory>

namespace platform {

namespace {

// Names are cut where the old driver records ended, so lists compare the same everywhere.
constexpr std::size_t kBinNameLength = 24;
// Applies to both sides of the name comparison in readPapers, so a long default name still finds
// its shortened entry.
constexpr std::size_t kPaperNameLength = 64;
// Codes above the user-defined size number what a driver offers beyond the standard codes.
constexpr int kFirstDriverCode = dmPaperUser + 1;

// cupsFreeDests takes a count and an array; a destination fetched by name is an array of one.
struct DestDeleter {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct DestInfoDeleter {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

// The standard bin numbers of the sources print services name with a keyword; every other
// source gets a number above the user range's start.
int binCode(const std::string& keyword, int index) {
    struct Known {
        const char* keyword;
        int code;
    };
    // Synonyms share a number, as top and upper do, so a code alone does not identify a keyword.
    static constexpr Known kNown[] = {
        {"top", 1},    {"upper", 1},    {"bottom", 2}, {"lower", 2},   {"middle", 3},
        {"manual", 4}, {"envelope", 5}, {"auto", 7},   {"tractor", 8}, {"large-capacity", 11},
    };
    for (const Known& k : kNown) {
        if (keyword == k.keyword) {
            return k.code;
        }
    }
    // The source's position keeps these numbers distinct and above the table's: an unknown keyword
    // at index 2 gets 256 + 1 + 2 = 259.
    return dmPaperUser + 1 + index;
}

// The length counts bytes, so a letter outside ASCII uses up more than one.
std::string cut(std::string text, std::size_t length) {
    if (text.size() > length) {
        text.resize(length);
    }
    return text;
}

// Returns a copy, since the value found belongs to the destination; an absent option gives an
// empty string.
std::string destOption(const cups_dest_t& dest, const char* name) {
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    return value ? value : "";
}

int tenthsOfMillimetre(double millimetres) {
    return static_cast<int>(std::lround(millimetres * 10));
}

// Driver name, device URI, paper sources and the copy limit, which Qt does not expose.
void readCupsOptions(const std::string& name, PrinterDriver& driver) {
    std::unique_ptr<cups_dest_t, DestDeleter> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr));
    // An early return here or below leaves the remaining fields as they were, and the caller still
    // gets its driver.
    if (!dest) {
        return;
    }
    driver.makeAndModel = destOption(*dest, "printer-make-and-model");
    driver.deviceUri = destOption(*dest, "device-uri");
    std::unique_ptr<cups_dinfo_t, DestInfoDeleter> info(
        cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
    if (!info) {
        return;
    }
    if (ipp_attribute_t* copies =
            cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest.get(), info.get(), CUPS_COPIES)) {
        // Stays 1 when the attribute is neither a range nor an integer. For a range of 1 to 99,
        // ippGetRange stores 99 here, and its returned lower bound is not needed.
        int upper = 1;
        if (ippGetValueTag(copies) == IPP_TAG_RANGE) {
            ippGetRange(copies, 0, &upper);
        } else if (ippGetValueTag(copies) == IPP_TAG_INTEGER) {
            upper = ippGetInteger(copies, 0);
        }
        driver.maxCopies = std::max(1, upper);
    }
    if (ipp_attribute_t* sources =
            cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest.get(), info.get(), "media-source")) {
        // The index counts all reported sources, including skipped ones, so a skipped entry does
        // not shift the codes of those after it.
        for (int i = 0; i < ippGetCount(sources); ++i) {
            const char* keyword = ippGetString(sources, i, nullptr);
            if (!keyword) {
                continue;
            }
            // The localized text is only for display and may be missing. The keyword is kept
            // beside it because a print job sends that back to the spooler.
            const char* text = cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest.get(), info.get(),
                                                     "media-source", keyword);
            driver.bins.push_back(
                {cut(text ? text : keyword, kBinNameLength), binCode(keyword, i), keyword});
        }
    }
    // The source flag is set only when there are bins to choose from. The first bin is the default
    // unless CUPS names another one from the list.
    if (!driver.bins.empty()) {
        driver.defaults.fields |= dmDefaultSource;
        driver.defaults.defaultSource = driver.bins.front().code;
        if (ipp_attribute_t* current =
                cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest.get(), info.get(), "media-source")) {
            const char* keyword = ippGetString(current, 0, nullptr);
            for (const PrinterBin& bin : driver.bins) {
                if (keyword && bin.keyword == keyword) {
                    driver.defaults.defaultSource = bin.code;
                }
            }
        }
    }
}

void readPapers(const QPrinterInfo& info, PrinterDriver& driver) {
    int nextDriverCode = kFirstDriverCode;
    for (const QPageSize& size : info.supportedPageSizes()) {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        // Only ids from 1 to 255 are kept as standard codes. Other sizes are numbered from 257 in
        // list order, which leaves 256 free to mean a size given by its measurements.
        const int code = size.windowsId() > 0 && size.windowsId() < dmPaperUser ? size.windowsId()
                                                                                : nextDriverCode++;
        driver.papers.push_back({cut(size.name().toStdString(), kPaperNameLength), code,
                                 tenthsOfMillimetre(mm.width()), tenthsOfMillimetre(mm.height())});
    }
    const QPageSize current = info.defaultPageSize();
    DeviceSettings& s = driver.defaults;
    s.fields |= dmPaperSize | dmPaperLength | dmPaperWidth;
    // Doubles as a not-found mark: no listed paper has this code, so if it is still there after
    // the loop, the default size is described by width and length instead.
    s.paperSize = dmPaperUser;
    for (const PrinterPaper& paper : driver.papers) {
        if (paper.name == cut(current.name().toStdString(), kPaperNameLength)) {
            s.paperSize = paper.code;
        }
    }
    if (s.paperSize == dmPaperUser) {
        const QSizeF mm = current.size(QPageSize::Millimeter);
        s.paperWidth = tenthsOfMillimetre(mm.width());
        s.paperLength = tenthsOfMillimetre(mm.height());
    }
    // Without custom size support the driver's limits are left untouched.
    if (info.supportsCustomPageSizes()) {
        const QSizeF min = info.minimumPhysicalPageSize().size(QPageSize::Millimeter);
        const QSizeF max = info.maximumPhysicalPageSize().size(QPageSize::Millimeter);
        driver.customPaper =
            PrinterPaperLimits{tenthsOfMillimetre(min.width()), tenthsOfMillimetre(max.width()),
                               tenthsOfMillimetre(min.height()), tenthsOfMillimetre(max.height())};
    }
}

} // namespace

std::vector<std::string> printQueueNames() {
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        names.push_back(name.toStdString());
    }
    return names;
}

std::string defaultPrintQueueName() {
    return QPrinterInfo::defaultPrinterName().toStdString();
}

std::optional<PrinterDriver> openPrintQueue(const std::string& name) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
    if (info.isNull()) {
        return std::nullopt;
    }
    // The flags are assigned here and only added to afterwards, so this must come before the
    // paper, duplex and CUPS steps or their flags would be lost.
    PrinterDriver driver;
    driver.name = name;
    DeviceSettings& s = driver.defaults;
    // Orientation, copies and collation are carried out by the spooler for every queue.
    s.fields = dmOrientation | dmCopies | dmCollate;
    readPapers(info, driver);
    const QList<QPrinter::DuplexMode> duplex = info.supportedDuplexModes();
    // One two-sided mode is enough to set the flag. A default that is neither long nor short side,
    // such as automatic, is recorded as simplex.
    if (duplex.contains(QPrinter::DuplexLongSide) || duplex.contains(QPrinter::DuplexShortSide)) {
        s.fields |= dmDuplex;
        switch (info.defaultDuplexMode()) {
        case QPrinter::DuplexLongSide:
            s.duplex = dmDuplexVertical;
            break;
        case QPrinter::DuplexShortSide:
            s.duplex = dmDuplexHorizontal;
            break;
        default:
            s.duplex = dmDuplexSimplex;
            break;
        }
    }
    readCupsOptions(name, driver);
    return driver;
}

// Lists the families of Qt's font database; no queue is asked.
std::vector<std::string> printerFontFamilies() {
    std::vector<std::string> families;
    for (const QString& family : QFontDatabase::families()) {
        families.push_back(family.toStdString());
    }
    return families;
}

} // namespace platform
