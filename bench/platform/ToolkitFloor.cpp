// The least any program drawing pages with the toolkit does for a page: start, make one font,
// draw short texts on a page image or a PDF page, and end. No snapshot is read, no picture is
// encoded, no face of our own is registered and no text is measured, so a whole run of snaptool
// on a page of as many texts can never take less than this does. The bench times it beside the
// peers' whole runs, to show how much of a peer's time the toolkit alone already takes.
//
//   toolkit_floor image                  (one text; the image is dropped, not encoded)
//   toolkit_floor pdf OUT.pdf [TEXTS]    (TEXTS texts, default 1, in rows on one page)
#include "bench/support/GuiApplication.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

int usage() {
    std::fprintf(stderr, "usage: toolkit_floor image | toolkit_floor pdf OUT.pdf [TEXTS]\n");
    return 2;
}

/// Draws `count` distinct short texts, ten to a row, as a report's columns of figures are;
/// 0 when the device took them all.
int drawTexts(QPaintDevice& device, int count) {
    QPainter painter(&device);
    painter.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    for (int i = 0; i < count; ++i) {
        painter.drawText(100 + (i % 10) * 900, 100 + (i / 10) * 40, QString::number(i * 7919));
    }
    return painter.end() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc >= 2 ? argv[1] : "";
    const bool image = mode == "image" && argc == 2;
    const bool pdf = mode == "pdf" && (argc == 3 || argc == 4);
    if (!image && !pdf) {
        return usage();
    }
    int texts = 1;
    if (argc == 4) {
        const std::string_view count = argv[3];
        const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), texts);
        if (error != std::errc() || end != count.data() + count.size() || texts < 1) {
            return usage();
        }
    }
    bench::needGuiApplication();
    if (pdf) {
        QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
        return drawTexts(writer, texts);
    }
    // A letter page at 96 dpi, the near-blank page's size.
    QImage page(816, 1056, QImage::Format_RGB32);
    page.fill(Qt::white);
    return drawTexts(page, texts);
}
