// Snapview's window with documents of texts (tests/snapshot/TextSnapshot.h).
#pragma once

#include "previewer/FindBar.h"
#include "previewer/ThumbnailPanel.h"
#include "previewer/ViewerFeatures.h"
#include "tests/previewer/MainWindowFixture.h"
#include "tests/snapshot/TextSnapshot.h"

#include <QImage>
#include <QRect>

#include <string>
#include <vector>

namespace previewer_tests {

using testing_support::PageTexts;
using testing_support::textSnapshot;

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
