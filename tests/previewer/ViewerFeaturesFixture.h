// Snapview's window with documents of texts: pages written by the snapshot writer, each a
// list of texts one inch below each other.
#pragma once

#include "platform/core/Stream.h"
#include "previewer/FindBar.h"
#include "previewer/ThumbnailPanel.h"
#include "previewer/ViewerFeatures.h"
#include "snapshot/RPFiler.h"
#include "tests/previewer/MainWindowFixture.h"
#include "tests/snapshot/MeasuringDevice.h"

#include <QImage>
#include <QRect>

#include <string>
#include <vector>

namespace previewer_tests {

/// A page's texts, each at x = 1.5 in and the next inch down, starting 1.5 in from the top.
using PageTexts = std::vector<std::string>;

inline std::vector<unsigned char> textSnapshot(const std::vector<PageTexts>& pages) {
    testing_support::MeasuringDevice device(96);
    platform::TMemoryStream out;
    snapshot::TReportFiler filer;
    filer.SetDevice(&device);
    filer.SetStream(&out);
    filer.SetTitle("Claim texts");
    filer.SetPageSize(8.5, 11);
    filer.BeginDoc();
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0) {
            filer.NewPage();
        }
        double y = 1.5;
        for (const std::string& text : pages[p]) {
            filer.SetLineY(y);
            filer.TextFromLeft(text, 1.5);
            y += 1;
        }
    }
    filer.EndDoc();
    return {out.bytes().begin(), out.bytes().end()};
}

/// The box of the dark pixels of `image` inside its one-pixel frame.
inline QRect inkBox(const QImage& image) {
    QRect box;
    for (int y = 1; y + 1 < image.height(); ++y) {
        for (int x = 1; x + 1 < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

class ViewerFeaturesTest : public MainWindowTest {
protected:
    /// The window shown and made the active one: its shortcuts work only then (on a real X
    /// display, too).
    previewer::TForm_MTPrev& start(QStringList arguments = {}) {
        MainWindowTest::start(std::move(arguments));
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return *form;
    }
    QString textFile(const std::string& name, const std::vector<PageTexts>& pages) const {
        return QString::fromStdString(folder.write(name, textSnapshot(pages)).string());
    }
    previewer::TViewerFeatures& features() const { return *form->Features; }
    previewer::TFindBar& findBar() const { return *form->Features->FindBar; }
    int shownPage() const { return form->FilePreview1.PagePosition().pageNumber; }
};

} // namespace previewer_tests
