/*
 * Records texts while the inherited drawing code runs against a device without pixels. The device
 * reports a believable size and resolution, and its engine accepts the painter's calls and
 * discards them. extTextOut() first stores the text with its device position, then passes the call
 * on to QtSurface, so that the drawing state advances as it does for visible output.
 */
#include "platform/gdi/TextSurface.h"

#include <QPaintEngine>

#include <algorithm>
#include <cmath>

namespace platform::gdi {

namespace {

// Takes every painter call and draws nothing. It claims every feature, so that the painter
// never falls back to rendering brushes, gradients or text into images of its own first.
class NullPaintEngine final : public QPaintEngine {
public:
    NullPaintEngine()
        : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    }
};

// A device of a page's size and resolution that holds no pixels.
class NullPaintDevice final : public QPaintDevice {
public:
    NullPaintDevice(int width, int height, int dpiX, int dpiY)
        : width_(width)
        , height_(height)
        , dpiX_(dpiX)
        , dpiY_(dpiY) {}
    ~NullPaintDevice() override = default;

    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    // Size and resolution must agree with each other, as Qt derives layout and font sizes from
    // them. The millimetre sizes follow from pixels and dpi: 960 pixels at 96 dpi give 254 mm.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return width_;
        case PdmHeight:
            return height_;
        case PdmWidthMM:
            return static_cast<int>(std::lround(width_ * 25.4 / dpiX_));
        case PdmHeightMM:
            return static_cast<int>(std::lround(height_ * 25.4 / dpiY_));
        case PdmNumColors:
            return 0x7FFFFFFF;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return dpiX_;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return dpiY_;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    int width_;
    int height_;
    int dpiX_;
    int dpiY_;
    // Mutable because paintEngine() is const but must return a non-const engine. As a member, the
    // engine lives exactly as long as its device.
    mutable NullPaintEngine engine_;
};

// Raises each value to at least 1, which also keeps the divisions by the dpi in metric() defined.
detail::NullDeviceHolder makeNullDevice(int width, int height, int dpiX, int dpiY) {
    return {std::make_unique<NullPaintDevice>(std::max(width, 1), std::max(height, 1),
                                              std::max(dpiX, 1), std::max(dpiY, 1))};
}

} // namespace

// The holder is the first base, so the device exists before QtSurface receives it and is destroyed
// only after QtSurface is gone. The dpi limits are repeated here so that both bases work with the
// same resolution.
TextSurface::TextSurface(int width, int height, int dpiX, int dpiY)
    : detail::NullDeviceHolder(makeNullDevice(width, height, dpiX, dpiY))
    , QtSurface(*NullDeviceHolder::device, std::max(dpiX, 1), std::max(dpiY, 1)) {}

TextSurface::~TextSurface() = default;

void TextSurface::extTextOut(Point origin, std::string_view utf8, const TextOutOptions& options) {
    // Must be read before the base class call below, which may move the current position. With
    // updateCurrentPosition set, `origin` is ignored.
    const Point at = textAlign().updateCurrentPosition ? currentPosition() : origin;
    QPointF mapped(at.x, at.y);
    if (!worldTransform().isIdentity()) {
        mapped = toQTransform(worldTransform()).map(mapped);
    }
    // The limits of ±2e9 lie inside the range of a 32-bit int, so a huge transform cannot overflow
    // the conversion. The text is recorded whatever the clip or the options say, even when it is
    // empty.
    texts_.push_back({{static_cast<int>(std::lround(std::clamp(mapped.x(), -2e9, 2e9))),
                       static_cast<int>(std::lround(std::clamp(mapped.y(), -2e9, 2e9)))},
                      std::string(utf8)});
    // The base class keeps paths and the current position as a bitmap would; what it paints
    // goes to the device above, which drops it.
    QtSurface::extTextOut(origin, utf8, options);
}

} // namespace platform::gdi
