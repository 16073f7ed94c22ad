/*
 * Walks the pages of a snapshot input and shows each as a blank sheet of the right size in a
 * scroll area. BeginPreview needs a scroll box, creates the picture label once, opens the input
 * and shows page 1. Zoom changes go through SetZoomFactor, which redraws either directly or by way
 * of OnZoomChange. ShowPage does nothing while the input is not running, and the two fit
 * calculations throw then.
 */
#include "previewer/PreviewSeam.h"

#include "platform/core/Errors.h"
#include "platform/core/MessageBox.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace previewer::seam {

void TFilePrinter::PrintPages(int, int, int) {
    platform::showMessage("No printers are defined, aborting print job.",
                          platform::MessageKind::Error, platform::MessageButtons::Ok);
}

TFilePreview::~TFilePreview() {
    EndPreview();
}

void TFilePreview::SetZoomFactor(double value) {
    // Negative values select a fit mode: -2 fits the width and -1 the whole page. A fit result is
    // stored unclamped, while a plain value is held to 10 to 200, so 250 becomes 200.
    if (value <= -1.9) {
        zoom_ = FitWidthZoom();
    } else if (value < 0) {
        zoom_ = FitPageZoom();
    } else {
        zoom_ = std::clamp(value, 10.0, 200.0);
    }
    // A handler takes the place of the redraw: with one assigned, the page changes size only if
    // the handler has it shown again.
    if (OnZoomChange) {
        OnZoomChange(*this);
    } else {
        RefreshPage();
    }
}

void TFilePreview::DecreaseZoom() {
    // From 15 the step asks for 5, which is clamped to 10. At 10 or below nothing happens, which
    // also keeps the difference from turning negative and selecting a fit mode.
    if (zoom_ > 10) {
        SetZoomFactor(zoom_ - 10);
    }
}

void TFilePreview::BeginPreview() {
    if (Previewing()) {
        return;
    }
    if (scrollBox_ == nullptr) {
        throw platform::EReportError("ScrollBox must be assigned for FilePreview component");
    }
    // Previewing() is still false here, so a ShowPage from the handler draws nothing and a fit
    // zoom requested by it throws.
    if (OnZoomChange) {
        OnZoomChange(*this);
    }
    if (picture_ == nullptr) {
        picture_ = new QLabel;
        picture_->setObjectName(QStringLiteral("FilePreviewPicture"));
        // The scroll area takes ownership of the label, so it is not deleted here.
        scrollBox_->setWidget(picture_);
    }
    if (input_.BeginRun()) {
        ShowPage(1);
    }
}

void TFilePreview::EndPreview() {
    if (Previewing()) {
        input_.EndRun();
    }
}

double TFilePreview::pagePixelsX() const {
    return scrollBox_->logicalDpiX() * input_.SnapshotHeader().pageWidth;
}

double TFilePreview::pagePixelsY() const {
    return scrollBox_->logicalDpiY() * input_.SnapshotHeader().pageHeight;
}

void TFilePreview::ShowPage(std::uint16_t n) {
    if (!Previewing()) {
        return;
    }
    input_.GotoPage(n);
    if (OnPageChange) {
        OnPageChange(*this);
    }
    QScrollBar* horizontal = scrollBox_->horizontalScrollBar();
    QScrollBar* vertical = scrollBox_->verticalScrollBar();
    // Read before the picture is resized and set again afterwards, so that a redraw keeps the
    // scroll position as far as the new size allows.
    const int x = horizontal->value();
    const int y = vertical->value();
    // A page 8.5 wide at 96 dots per inch has 816 pixels, and 408 at zoom 50. The pixmap below is
    // at least 1 by 1, since a null pixmap cannot be painted on.
    const int w = static_cast<int>(std::nearbyint(pagePixelsX() * zoom_ / 100));
    const int h = static_cast<int>(std::nearbyint(pagePixelsY() * zoom_ / 100));
    QPixmap paper(std::max(w, 1), std::max(h, 1));
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, paper.width() - 1, paper.height() - 1);
    painter.end();
    picture_->setPixmap(paper);
    picture_->resize(paper.size());
    horizontal->setValue(x);
    vertical->setValue(y);
}

void TFilePreview::ShowNextPage() {
    if (input_.PagePosition().next > 0) {
        ShowPage(static_cast<std::uint16_t>(input_.PagePosition().pageNumber + 1));
    }
}

void TFilePreview::ShowPreviousPage() {
    if (input_.PagePosition().previous > 0) {
        ShowPage(static_cast<std::uint16_t>(input_.PagePosition().pageNumber - 1));
    }
}

double TFilePreview::FitWidthZoom() const {
    if (!Previewing()) {
        throw platform::EReportError(std::string(snapshot::MsgNotPrinting));
    }
    const double frame = 2.0 * scrollBox_->frameWidth();
    const double bar = scrollBox_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    double c = (scrollBox_->width() - frame) / pagePixelsX();
    // If the page at this scale is taller than the view, a vertical bar will take some width, so
    // the scale is worked out again without it. With 816 usable pixels, an 816 by 1056 page, a
    // view 600 high and a bar of 16, 100 becomes 800 / 816, about 98.
    if (scrollBox_->height() - frame < c * pagePixelsY()) {
        c = (scrollBox_->width() - frame - bar) / pagePixelsX();
    }
    return c * 100;
}

double TFilePreview::FitPageZoom() const {
    if (!Previewing()) {
        throw platform::EReportError(std::string(snapshot::MsgNotPrinting));
    }
    const double d = (scrollBox_->width() - 4) / pagePixelsX();
    const double e = (scrollBox_->height() - 4) / pagePixelsY();
    // The tighter direction decides: scales of 0.5 across and 0.75 down give 50.
    return std::min(d, e) * 100;
}

TRPSetupForm::TRPSetupForm(QWidget* owner)
    : QDialog(owner) {
    setWindowTitle(QStringLiteral("Output Options"));
    auto* ok = new QPushButton(QStringLiteral("   OK   "), this);
    ok->setObjectName(QStringLiteral("bbtnOK"));
    ok->setGeometry(271, 52, 75, 25);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBB"));
    cancel->setGeometry(271, 84, 75, 25);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(353, 242);
}

} // namespace previewer::seam
