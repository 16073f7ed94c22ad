/*
 * Translates between DeviceSettings and a QPrinter. Going out, the flags in the settings decide
 * which fields are touched, and the paper source travels as a job option through the print engine.
 * Coming back, the driver's defaults are the base and the printer's values are laid over them.
 * Both directions use the driver's paper and bin tables, so the driver passed must belong to the
 * printer's queue.
 */
#include "platform/printing/QtPrinterSettings.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The print engine of Qt's CUPS support takes further job options as name/value pairs under
// this property key; it is how a paper source reaches the spooler.
constexpr auto kCupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Sizes arrive in tenths, so 2100 by 2970 becomes 210.0 by 297.0 mm. The fuzzy match lets Qt
// recognise a standard size despite small rounding differences.
QPageSize millimetres(int width, int length) {
    return QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter, {},
                     QPageSize::FuzzyMatch);
}

// Tries in turn a complete user-defined size, the driver's own measurements for the code, Qt's
// standard size for the code, and last Letter, so the result is a valid page size whatever the
// code.
QPageSize pageSizeOf(const PrinterDriver& driver, const DeviceSettings& s) {
    if (s.paperSize == dmPaperUser && s.paperWidth > 0 && s.paperLength > 0) {
        return millimetres(s.paperWidth, s.paperLength);
    }
    const auto paper = std::find_if(driver.papers.begin(), driver.papers.end(),
                                    [&](const PrinterPaper& p) { return p.code == s.paperSize; });
    if (paper != driver.papers.end() && paper->width > 0 && paper->length > 0) {
        return millimetres(paper->width, paper->length);
    }
    const QPageSize standard(QPageSize::id(s.paperSize));
    return standard.isValid() ? standard : QPageSize(QPageSize::Letter);
}

QPrinter::DuplexMode toQt(int duplex) {
    switch (duplex) {
    case dmDuplexVertical:
        return QPrinter::DuplexLongSide;
    case dmDuplexHorizontal:
        return QPrinter::DuplexShortSide;
    default:
        return QPrinter::DuplexNone;
    }
}

int fromQt(QPrinter::DuplexMode duplex) {
    switch (duplex) {
    case QPrinter::DuplexLongSide:
        return dmDuplexVertical;
    case QPrinter::DuplexShortSide:
        return dmDuplexHorizontal;
    default:
        return dmDuplexSimplex;
    }
}

// Rounds instead of truncating, so that a product falling just under a whole number in floating
// point does not lose a tenth.
int tenths(double millimetres) {
    return static_cast<int>(std::lround(millimetres * 10));
}

} // namespace

void applyDeviceSettings(QPrinter& printer, const PrinterDriver& driver, const DeviceSettings& s,
                         bool jobRunning) {
    QPageLayout layout = printer.pageLayout();
    if (s.has(dmPaperSize)) {
        // The minimum margins go in with the new size because setting a page size replaces the
        // layout's minimums as well.
        layout.setPageSize(pageSizeOf(driver, s), layout.minimumMargins());
    }
    // The printable area is the whole area the printer can reach, as on the old platform.
    layout.setMargins(layout.minimumMargins());
    if (s.has(dmOrientation)) {
        layout.setOrientation(s.orientation == dmOrientLandscape ? QPageLayout::Landscape
                                                                 : QPageLayout::Portrait);
    }
    if (jobRunning) {
        // Between pages QPrinter refuses a new layout; its engine takes it for the next page.
        printer.printEngine()->setProperty(QPrintEngine::PPK_QPageLayout,
                                           QVariant::fromValue(layout));
        // Everything below belongs to the whole job, so it is left alone once pages are being
        // printed.
        return;
    }
    printer.setPageLayout(layout);
    if (s.has(dmCopies)) {
        printer.setCopyCount(std::max(1, s.copies));
    }
    if (s.has(dmCollate)) {
        printer.setCollateCopies(s.collate == 1);
    }
    if (s.has(dmDuplex)) {
        printer.setDuplex(toQt(s.duplex));
    }
    QStringList options;
    if (s.has(dmDefaultSource)) {
        for (const PrinterBin& bin : driver.bins) {
            if (bin.code == s.defaultSource) {
                options << QStringLiteral("media-source") << QString::fromStdString(bin.keyword);
            }
        }
    }
    // Set even when the list is empty, so that the property holds just what this call chose.
    printer.printEngine()->setProperty(kCupsOptionsProperty, options);
}

DeviceSettings readDeviceSettings(const QPrinter& printer, const PrinterDriver& driver,
                                  const DeviceSettings& previous) {
    // The flags come from the driver too, so a field the printer cannot report keeps the driver's
    // value.
    DeviceSettings s = driver.defaults;
    const QPageLayout layout = printer.pageLayout();
    s.orientation =
        layout.orientation() == QPageLayout::Landscape ? dmOrientLandscape : dmOrientPortrait;
    // The page size is that of the unturned sheet even in landscape, which makes it comparable
    // with the driver's portrait measurements.
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    const int width = tenths(mm.width());
    const int length = tenths(mm.height());
    s.paperSize = dmPaperUser;
    s.paperWidth = width;
    s.paperLength = length;
    for (const PrinterPaper& paper : driver.papers) {
        // Half a millimetre of tolerance each way absorbs rounding between units. Letter reads as
        // 2159 by 2794 and still matches a driver paper listed as 2160 by 2790. The first match in
        // the driver's order wins.
        if (std::abs(paper.width - width) <= 5 && std::abs(paper.length - length) <= 5) {
            s.paperSize = paper.code;
            // The code alone now identifies the paper; width and length are filled only for a
            // user-defined size.
            s.paperWidth = 0;
            s.paperLength = 0;
            break;
        }
    }
    s.copies = printer.copyCount();
    s.collate = printer.collateCopies() ? 1 : 0;
    if (s.has(dmDuplex)) {
        s.duplex = fromQt(printer.duplex());
    }
    // The earlier source is kept only while this driver still lists a bin with that code;
    // otherwise the driver's default stands.
    if (s.has(dmDefaultSource) && previous.has(dmDefaultSource) &&
        std::any_of(driver.bins.begin(), driver.bins.end(),
                    [&](const PrinterBin& bin) { return bin.code == previous.defaultSource; })) {
        s.defaultSource = previous.defaultSource;
    }
    return s;
}

} // namespace platform
