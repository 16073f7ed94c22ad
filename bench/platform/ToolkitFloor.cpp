// The least any program drawing pages with the toolkit does for a page: start, make one font,
// draw short texts on a page image or a PDF page, and end. No snapshot is read, no picture is
// encoded, no face of our own is registered and no text is measured, so a whole run of snaptool
// on a page of as many texts can never take less than this does. The bench times it beside the
// peers' whole runs, to show how much of a peer's time the toolkit alone already takes.
//
//   toolkit_floor image                  (one text; the image is dropped, not encoded)
//   toolkit_floor pdf OUT.pdf [TEXTS]    (TEXTS texts, default 1, in rows on one page)
#include <QFont>
#include <QGuiApplication>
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

/// Draws `count` distinct short texts, ten to a row, as a report's columns of figures are.
void drawTexts(QPainter& painter, int count) {
    painter.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    for (int i = 0; i < count; ++i) {
        painter.drawText(100 + (i % 10) * 900, 100 + (i / 10) * 40, QString::number(i * 7919));
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc >= 2 ? argv[1] : "";
    int texts = 1;
    if (mode == "pdf" && argc == 4) {
        const std::string_view count = argv[3];
        const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), texts);
        if (error != std::errc() || end != count.data() + count.size() || texts < 1) {
            return usage();
        }
    } else if (!(mode == "image" && argc == 2) && !(mode == "pdf" && argc == 3)) {
        return usage();
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    if (mode == "pdf") {
        QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
        QPainter painter(&writer);
        drawTexts(painter, texts);
        return painter.end() ? 0 : 1;
    }
    // A letter page at 96 dpi, the near-blank page's size.
    QImage image(816, 1056, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawTexts(painter, texts);
    return painter.end() ? 0 : 1;
}
