#include "platform/widgets/ScreenFont.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {

bool hasBoldFaceOfItsOwn(const QString& family) {
    const QStringList styles = QFontDatabase::styles(family);
    return std::any_of(styles.begin(), styles.end(), [&family](const QString& style) {
        return QFontDatabase::weight(family, style) >= QFont::DemiBold;
    });
}

// Follows the screen of the widget's window. That window exists once it is shown; from then on
// every change of its screen sets the font again.
class ScreenFontKeeper final : public QObject {
public:
    ScreenFontKeeper(QWidget& widget, const QFont& layoutFont)
        : QObject(&widget)
        , widget_(widget)
        , layoutFont_(layoutFont) {
        widget_.window()->installEventFilter(this);
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // `watching_` prevents a second connection on later shows; without a handle it stays false
        // and the next show tries again.
        if (event->type() == QEvent::Show && watched == widget_.window() && !watching_) {
            if (QWindow* handle = widget_.window()->windowHandle()) {
                watching_ = true;
                connect(handle, &QWindow::screenChanged, this, [this] { update(); });
                update();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void update() { widget_.setFont(fontForScale(layoutFont_, widget_.devicePixelRatioF())); }

    QWidget& widget_;
    QFont layoutFont_;
    bool watching_ = false;
};

} // namespace

QFont fontForScale(const QFont& font, double scale) {
    if (scale == 1.0) {
        return font;
    }
    // The requested family may be matched by another one, so the checks look at the face really
    // drawn.
    const QFontInfo drawn(font);
    const QString face = drawn.family();
    if (QFontDatabase::isSmoothlyScalable(face, drawn.styleName()) &&
        (!font.bold() || hasBoldFaceOfItsOwn(face))) {
        return font;
    }
    // Copying first keeps size, weight and style; only the family changes.
    QFont standIn(font);
    standIn.setFamily(QString::fromLatin1(kScalableStandIn));
    return standIn;
}

void keepFontForScreen(QWidget& widget, const QFont& layoutFont) {
    // The widget is the keeper's QObject parent and deletes it.
    new ScreenFontKeeper(widget, layoutFont);
}

} // namespace platform
