/*
 * Turns drawing calls into the records of an enhanced metafile, collected in records_ until
 * metafile() wraps them in a header and an end record. Two states run side by side: drawingState()
 * is what the caller has asked for, dc_ is what the records written so far give a player. A
 * drawing call runs prepare(), which writes the differences between the two, then notes the bounds
 * it touches and appends its own record. RecordWriter patches a record's size when it is
 * destroyed, so one writer must be gone before the next opens on the same buffer. Text is measured
 * on measure_, a one-pixel surface with the picture's resolution.
 */
#include "platform/pictures/EmfRecorder.h"

#include "platform/gdi/QtFont.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/pictures/EmfRecords.h"
#include "platform/pictures/PlayerSupport.h"

#include <QRegion>
#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace platform {

namespace {

/// Offset of the 32-bit point records' 16-bit twins (POLYGON -> POLYGON16, ...).
constexpr std::uint32_t kSmallPointsOffset = 83;
// Size of the header record with its pixel-format and micrometre fields: 8 bytes of type and size
// and 100 bytes of fields. metafile() adds it to the file length, so a field added there must be
// added here.
constexpr std::uint32_t kHeaderSize = 108;
constexpr std::uint32_t kRgnCopy = 5;
// Set in a handle to say that the low bits name a stock object and not an index in the handle
// table. Stock objects are selected without being created and must not be deleted.
constexpr std::uint32_t kStockObject = 0x80000000u;
constexpr std::uint32_t kStockNullBrush = 5;
constexpr std::uint32_t kStockNullPen = 8;

/// Appends one record and counts it; its size is patched (and the record padded to 4 bytes)
/// when it ends.
class RecordWriter {
public:
    // The record counts as soon as it is opened. The second word holds the place of the size,
    // which is known only at the end.
    RecordWriter(std::vector<std::uint8_t>& out, std::uint32_t& count, std::uint32_t type)
        : out_(out)
        , start_(out.size()) {
        ++count;
        u32(type);
        u32(0);
    }
    // Padding comes first so that the size covers it: 10 bytes written become 12, and 12 is
    // stored. As each record ends on a multiple of 4 bytes, the next one starts aligned.
    ~RecordWriter() {
        while ((out_.size() - start_) % 4 != 0) {
            out_.push_back(0);
        }
        const auto size = static_cast<std::uint32_t>(out_.size() - start_);
        // The size goes into bytes 4 to 7 of the record, lowest byte first, whatever the byte
        // order of the machine: 108 becomes 6C 00 00 00.
        for (int i = 0; i < 4; ++i) {
            out_[start_ + 4 + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(size >> (8 * i));
        }
    }
    // A copy would pad and patch the same record a second time when it is destroyed, taking in
    // whatever had been appended since.
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    /// Bytes written so far, counted from the record's start.
    std::uint32_t offset() const { return static_cast<std::uint32_t>(out_.size() - start_); }

    void u8(std::uint8_t v) { out_.push_back(v); }
    // The wider writers are built from this one, so all numbers come out lowest byte first: 0x1234
    // is stored as 34 12.
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    // Stores the bits of the float, not its value rounded to an integer: 1.0F is written as
    // 0x3F800000.
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    // Writes the edges as they stand. Region data and shape boxes use this form; fields that want
    // inclusive edges go through bounds().
    void rect(const gdi::Rect& r) {
        i32(r.left);
        i32(r.top);
        i32(r.right);
        i32(r.bottom);
    }
    void point(gdi::Point p) {
        i32(p.x);
        i32(p.y);
    }
    /// The inclusive bounds a record carries for a device-pixel box with exclusive edges.
    void bounds(const gdi::Rect& r) { rect({r.left, r.top, r.right - 1, r.bottom - 1}); }
    void zeros(std::size_t count) { out_.insert(out_.end(), count, 0); }

private:
    // Borrowed, and must outlive the writer, since the destructor still writes to it.
    std::vector<std::uint8_t>& out_;
    // An index and not a pointer, because the buffer may move each time it grows.
    std::size_t start_;
};

// One point outside -32768 to 32767 is enough to send the whole list to the 32-bit form, as a
// record holds a single point format. An empty list counts as fitting.
bool fitsInSixteenBits(std::span<const gdi::Point> points) {
    constexpr int kLow = std::numeric_limits<std::int16_t>::min();
    constexpr int kHigh = std::numeric_limits<std::int16_t>::max();
    return std::all_of(points.begin(), points.end(), [](gdi::Point p) {
        return p.x >= kLow && p.x <= kHigh && p.y >= kLow && p.y <= kHigh;
    });
}

// `small` may be true only when fitsInSixteenBits() accepted the points, or coordinates would be
// cut off. Negative values survive the cast as two's complement: -5 is written as 0xFFFB.
void writePoints(RecordWriter& w, std::span<const gdi::Point> points, bool small) {
    for (const gdi::Point p : points) {
        if (small) {
            w.u16(static_cast<std::uint16_t>(p.x));
            w.u16(static_cast<std::uint16_t>(p.y));
        } else {
            w.point(p);
        }
    }
}

// An absent first box means that nothing has been gathered yet. Starting from a zero rectangle
// instead would pull the result to the origin: a lone box {50, 50, 60, 60} would grow to {0, 0,
// 60, 60}.
gdi::Rect unite(const std::optional<gdi::Rect>& a, const gdi::Rect& b) {
    if (!a) {
        return b;
    }
    return {std::min(a->left, b.left), std::min(a->top, b.top), std::max(a->right, b.right),
            std::max(a->bottom, b.bottom)};
}

// Finds the code by trying all 16 through penModeFromRop2(), so the two directions of the mapping
// cannot drift apart. A mode that no code yields is written as plain copy.
std::uint32_t rop2Of(gdi::TPenMode mode) {
    for (std::uint32_t code = 1; code <= 16; ++code) {
        if (penModeFromRop2(code) == mode) {
            return code;
        }
    }
    return 13; // copy
}

// Left and top are the zero values. The fields are not single bits: centre (6) contains the bit of
// right (2), and baseline (24) contains that of bottom (8). Centred text on the baseline gives 6 +
// 24 = 30.
std::uint32_t textAlignFlags(const gdi::TextAlign& a) {
    std::uint32_t flags = a.updateCurrentPosition ? 1u : 0u;
    flags |= a.horizontal == gdi::HorizontalAlign::Center  ? 6u
             : a.horizontal == gdi::HorizontalAlign::Right ? 2u
                                                           : 0u;
    flags |= a.vertical == gdi::VerticalAlign::Baseline ? 24u
             : a.vertical == gdi::VerticalAlign::Bottom ? 8u
                                                        : 0u;
    return flags;
}

// The codes shared by the region and path clip records. Copy leaves the switch and takes the
// return below it, so the function also has a value for anything that matches no case.
std::uint32_t regionMode(gdi::ClipCombine combine) {
    switch (combine) {
    case gdi::ClipCombine::And:
        return 1;
    case gdi::ClipCombine::Or:
        return 2;
    case gdi::ClipCombine::Xor:
        return 3;
    case gdi::ClipCombine::Diff:
        return 4;
    case gdi::ClipCombine::Copy:
        break;
    }
    return kRgnCopy;
}

/// A bitmap info header and 32-bit bottom-up rows of the image, alpha kept (premultiplied
/// when asked, as alpha blends want it) or cleared.
struct Dib {
    // 40 bytes: the header alone, as 32-bit pixels need no colour table.
    std::vector<std::uint8_t> info;
    // Four bytes a pixel, so rows are multiples of 4 bytes without padding.
    std::vector<std::uint8_t> bits;
};

// Both forms share the header and differ in the top byte of each pixel and in the scaling of the
// colours. Brushes and stretched images ask for cleared alpha, alphaBlend() for premultiplied.
Dib dibOf(const gdi::Image32& image, bool premultipliedAlpha) {
    Dib dib;
    auto put = [](std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    put(dib.info, 40, 4);
    put(dib.info, static_cast<std::uint32_t>(image.width), 4);
    put(dib.info, static_cast<std::uint32_t>(image.height), 4); // positive: bottom-up rows
    put(dib.info, 1, 2);
    put(dib.info, 32, 2);
    put(dib.info, 0, 4); // uncompressed
    put(dib.info, static_cast<std::uint32_t>(image.pixels.size() * 4), 4);
    // The first seven fields take 24 bytes, so 16 zeros complete the 40 that the header's first
    // field announces.
    dib.info.resize(dib.info.size() + 16, 0); // resolution and colour table sizes
    dib.bits.reserve(image.pixels.size() * 4);
    // The positive height in the header promises bottom-up rows, so the image's last row goes out
    // first. stretchBlt() counts its source rows to match.
    for (int y = image.height - 1; y >= 0; --y) {
        const gdi::Argb* row = image.row(y);
        for (int x = 0; x < image.width; ++x) {
            const gdi::Argb p = row[x];
            // With premultiplication off, the pixel's alpha is dropped and its colours are kept
            // unscaled, even where the pixel was transparent.
            const std::uint32_t a = premultipliedAlpha ? p >> 24 : 0;
            // Adding 127 before dividing rounds to the nearest value: a channel of 200 at alpha
            // 128 gives (25600 + 127) / 255 = 100.
            auto channel = [&](int shift) {
                const std::uint32_t c = (p >> shift) & 0xFF;
                return premultipliedAlpha ? (c * a + 127) / 255 : c;
            };
            // put() writes the lowest byte first, so the pixel's bytes lie in the order blue,
            // green, red, alpha.
            put(dib.bits, channel(0) | (channel(8) << 8) | (channel(16) << 16) | (a << 24), 4);
        }
    }
    return dib;
}

/// Writes header and bits after the fixed part of a record that ends at `fixedSize`, and gives
/// their offsets and sizes: bmi offset, bmi size, bits offset, bits size.
std::array<std::uint32_t, 4> dibLayout(std::uint32_t fixedSize, const Dib& dib) {
    // Offsets count from the start of the record, so `fixedSize` must be exactly what the caller
    // writes before writeDib(), type and size included. A 2 by 2 image after 80 fixed bytes gives
    // {80, 40, 120, 16}.
    const auto infoSize = static_cast<std::uint32_t>(dib.info.size());
    return {fixedSize, infoSize, fixedSize + infoSize, static_cast<std::uint32_t>(dib.bits.size())};
}

// Header and pixels follow each other without a gap, as dibLayout() has announced. This has to be
// the first thing written after the fixed part.
void writeDib(RecordWriter& w, const Dib& dib) {
    for (const std::uint8_t b : dib.info) {
        w.u8(b);
    }
    for (const std::uint8_t b : dib.bits) {
        w.u8(b);
    }
}

// The source transform of the blit records, in the order m11, m12, m21, m22, dx, dy: 24 bytes that
// leave source coordinates unchanged.
void writeIdentityXform(RecordWriter& w) {
    for (const float v : {1.0F, 0.0F, 0.0F, 1.0F, 0.0F, 0.0F}) {
        w.f32(v);
    }
}

/// Points per physical unit of the reference device: a whole number of 5-inch steps, which is
/// a whole number of millimetres (127 per step), so that pixels per millimetre stay exact.
struct ReferenceAxis {
    // Extent in pixels, a multiple of 5 * dpi.
    std::int32_t pixels = 0;
    // The same extent in millimetres, a multiple of 127.
    std::int32_t millimetres = 0;
};

// Rounds the extent up to whole steps, and to at least one so that an empty picture still has a
// device with a size. For 640 pixels at 96 dpi a step is 480 pixels, two steps are needed, and the
// result is 960 pixels on 254 millimetres, which is 96 pixels an inch exactly.
ReferenceAxis referenceAxis(int extent, int dpi) {
    const std::int64_t step = std::int64_t{5} * dpi;
    const std::int64_t steps = std::max<std::int64_t>(1, (std::int64_t{extent} + step - 1) / step);
    return {static_cast<std::int32_t>(steps * step), static_cast<std::int32_t>(steps * 127)};
}

} // namespace

// Resolutions below 1 are raised to 1, because the frame and text scales divide by them. The
// measuring surface is built from the clamped members, so they must be declared before measure_ in
// the class.
EmfRecorder::EmfRecorder(gdi::Size size, int dpiX, int dpiY)
    : size_(size)
    , dpiX_(std::max(1, dpiX))
    , dpiY_(std::max(1, dpiY))
    , measure_(std::make_unique<gdi::RasterSurface>(1, 1, dpiX_, dpiY_)) {}

// Defined here, where gdi::RasterSurface is a complete type and its owner can delete it.
EmfRecorder::~EmfRecorder() = default;

// Assembles the file from scratch at each call and leaves the recorder as it was, so recording can
// go on afterwards. The header comes first but holds totals known only at the end, which is why
// the records are kept apart until now. The frame follows from the size: 640 pixels at 96 dpi are
// 640 * 2540 / 96, rounded to 16933 hundredths of a millimetre.
std::vector<std::uint8_t> EmfRecorder::metafile() const {
    std::vector<std::uint8_t> file;
    std::uint32_t uncounted = 0; // header and end are in the record count already
    // The bounds cover the whole picture, and whatever was drawn beyond it: readers that
    // place a picture by its bounds rather than its frame then put it where it belongs.
    const gdi::Rect bounds = unite(bounds_, {0, 0, size_.cx, size_.cy});
    // The reference device is at least as large as the picture and has the picture's resolution,
    // so a reader that divides pixels by millimetres gets the dpi back.
    const ReferenceAxis x = referenceAxis(size_.cx, dpiX_);
    const ReferenceAxis y = referenceAxis(size_.cy, dpiY_);
    // Type and size, then three fields of 4 bytes.
    constexpr std::uint32_t kEofSize = 20;
    {
        // The writer lives in its own block so that the header is padded and its size patched
        // before the other records are appended.
        RecordWriter w(file, uncounted, emrHeader);
        w.bounds(bounds);
        // The frame's far edges are the picture's size, so frame width maps to the whole
        // destination when it is played.
        w.rect({0, 0, static_cast<int>(std::lround(size_.cx * 2540.0 / dpiX_)),
                static_cast<int>(std::lround(size_.cy * 2540.0 / dpiY_))});
        w.u32(0x464D4520); // " EMF"
        w.u32(0x10000);
        // Length of the whole file in bytes. With no records it is 108 + 20 = 128.
        w.u32(static_cast<std::uint32_t>(kHeaderSize + records_.size() + kEofSize));
        // Counts the header and the end record, which were opened with the throwaway counter.
        w.u32(recordCount_ + 2);
        // The field has 16 bits, so a larger count is capped and does not wrap around to a small
        // one. The count includes index 0, which newHandle() leaves unused.
        w.u16(static_cast<std::uint16_t>(std::min<std::uint32_t>(handleCount_, 0xFFFF)));
        w.u16(0);
        w.u32(0); // no description
        w.u32(0);
        w.u32(0); // no palette
        w.i32(x.pixels);
        w.i32(y.pixels);
        w.i32(x.millimetres);
        w.i32(y.millimetres);
        w.u32(0); // no pixel format
        w.u32(0);
        w.u32(0); // not OpenGL
        // The device size once more, in micrometres: 254 millimetres become 254000.
        w.i32(x.millimetres * 1000);
        w.i32(y.millimetres * 1000);
    }
    // The records are complete and aligned already, so they are copied as they are. The offsets
    // inside them count from their own start and stay valid.
    file.insert(file.end(), records_.begin(), records_.end());
    {
        RecordWriter w(file, uncounted, emrEof);
        w.u32(0);  // no palette entries
        w.u32(16); // where they would be
        // The record's size is repeated as its last field, so a reader can find the start of this
        // record from the end of the file.
        w.u32(kEofSize);
    }
    return file;
}

// --- State -------------------------------------------------------------------------------------

void EmfRecorder::stateChanged(StateChange what) {
    // Runs after the state has changed, as it reads the new values from drawingState(). Apart from
    // a move, a change writes nothing here, so a mode that is set and set back before the next
    // drawing leaves no record.
    switch (what) {
    case StateChange::BkColor:
        // Keeps the three colour bytes only. The stored value is then the one prepare() both
        // compares and writes.
        drawingState().bkColor &= 0xFFFFFF;
        break;
    case StateChange::TextColor:
        drawingState().textColor &= 0xFFFFFF;
        break;
    case StateChange::Position: {
        // A move is a record of its own; the modes it follows are written before it.
        prepare(0);
        // Opened after prepare() has finished, because records written while this writer was open
        // would be counted into its size.
        RecordWriter w(records_, recordCount_, emrMoveToEx);
        w.point(drawingState().position);
        break;
    }
    default:
        // Written when a drawing record needs them.
        break;
    }
}

// Writes the clip change for the player and does not touch clip_; the callers keep that in step.
// Without a region the record has a data size of 0, which together with the copy mode means no
// clip at all.
void EmfRecorder::clipRecord(std::span<const gdi::Rect> rects, std::uint32_t mode,
                             bool withRegion) {
    RecordWriter w(records_, recordCount_, emrExtSelectClipRgn);
    const auto count = static_cast<std::uint32_t>(rects.size());
    // A 32-byte region header and 16 bytes per rectangle: two rectangles make 64 bytes.
    w.u32(withRegion ? 32 + 16 * count : 0);
    w.u32(mode);
    if (!withRegion) {
        return;
    }
    std::optional<gdi::Rect> all;
    for (const gdi::Rect& r : rects) {
        all = unite(all, r);
    }
    // The region header: its own size, the kind of data, the number of rectangles, their size in
    // bytes and their common bounds. Its edges are exclusive like those of the rectangles, so
    // rect() is used and not bounds().
    w.u32(32);
    w.u32(1); // rectangles
    w.u32(count);
    w.u32(16 * count);
    w.rect(all.value_or(gdi::Rect{}));
    for (const gdi::Rect& r : rects) {
        w.rect(r);
    }
}

// Leaves clip_ without a value, which means unclipped. An empty list would mean the opposite, that
// nothing can be drawn.
void EmfRecorder::resetClip() {
    clipRecord({}, kRgnCopy, false);
    clip_.reset();
}

// Does the work twice: once as a record for the player, and once on clip_, so that clipRects() and
// clipBox() can answer without playing anything back.
void EmfRecorder::setClipRects(std::span<const gdi::Rect> rects, gdi::ClipCombine combine) {
    // A region of no rectangles is written with its header, so that a copy of it clips
    // everything away instead of resetting the clip.
    clipRecord(rects, regionMode(combine), true);
    // Adding to a QRegion forms the union, so overlapping rectangles are merged and are not
    // counted twice.
    QRegion given;
    for (const gdi::Rect& r : rects) {
        const gdi::Rect n = r.normalized();
        given += QRect(n.left, n.top, n.width(), n.height());
    }
    QRegion current;
    if (clip_) {
        for (const gdi::Rect& r : *clip_) {
            current += QRect(r.left, r.top, r.width(), r.height());
        }
    } else {
        // With no clip set, the operation starts from the whole picture. Taking {0, 0, 10, 10}
        // away from an unclipped 100 by 100 picture therefore leaves the picture without that
        // corner.
        current = QRegion(0, 0, size_.cx, size_.cy);
    }
    switch (combine) {
    case gdi::ClipCombine::And:
        current = current.intersected(given);
        break;
    case gdi::ClipCombine::Or:
        current = current.united(given);
        break;
    case gdi::ClipCombine::Xor:
        current = current.xored(given);
        break;
    case gdi::ClipCombine::Diff:
        current = current.subtracted(given);
        break;
    case gdi::ClipCombine::Copy:
        current = given;
        break;
    }
    std::vector<gdi::Rect> clip;
    for (const QRect& r : current) {
        // QRect::right() is left + width - 1, so the exclusive edges are computed from the width
        // and height: a QRect at 0 with width 10 gives a right edge of 10, not 9.
        clip.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    }
    clip_ = std::move(clip);
}

std::optional<std::vector<gdi::Rect>> EmfRecorder::clipRects() const {
    return clip_;
}

// An absent clip gives the whole picture; a clip with no rectangles gives a zero rectangle.
gdi::Rect EmfRecorder::clipBox() const {
    if (!clip_) {
        return {0, 0, size_.cx, size_.cy};
    }
    std::optional<gdi::Rect> box;
    for (const gdi::Rect& r : *clip_) {
        box = unite(box, r);
    }
    return box.value_or(gdi::Rect{});
}

// Stores the wanted state and the written state together. Changes not yet written need no
// flushing: after restore() the same difference between the two is back, and the next prepare()
// writes it. The result is the new depth, so the first level is 1.
int EmfRecorder::save() {
    RecordWriter w(records_, recordCount_, emrSaveDc);
    saved_.push_back({{drawingState(), clip_}, dc_});
    return static_cast<int>(saved_.size());
}

void EmfRecorder::restore(int level) {
    const int depth = static_cast<int>(saved_.size());
    // The level to return to, counted from 1 at the bottom; 0 means there is nothing to restore
    // and no record is written.
    const int target = restoreTarget(depth, level);
    if (target == 0) {
        return;
    }
    {
        RecordWriter w(records_, recordCount_, emrRestoreDc);
        // The record counts levels back from the top: at depth 3 with target 2 it holds -(3 - 2 +
        // 1) = -2, which pops two levels.
        w.i32(-(depth - target + 1));
    }
    // Handles of the current context and of the levels above the target are collected first,
    // because the assignments below overwrite dc_ and shrink saved_. The target level itself is
    // left out, as its objects become the current ones.
    std::vector<std::uint32_t> dropped{dc_.penHandle, dc_.brushHandle, dc_.fontHandle};
    for (std::size_t i = static_cast<std::size_t>(target); i < saved_.size(); ++i) {
        const Context& c = saved_[i].second;
        dropped.insert(dropped.end(), {c.penHandle, c.brushHandle, c.fontHandle});
    }
    // A reference into saved_, so everything must be copied out before the resize below removes
    // the level.
    const State& back = saved_[static_cast<std::size_t>(target - 1)].first;
    drawingState() = back.drawing;
    clip_ = back.clip;
    dc_ = saved_[static_cast<std::size_t>(target - 1)].second;
    saved_.resize(static_cast<std::size_t>(target - 1));
    // Released only now, after the restore record and with dc_ and saved_ up to date, so that
    // releaseHandle() sees what is still selected. A handle listed twice does no harm: the second
    // call finds it free.
    for (const std::uint32_t handle : dropped) {
        releaseHandle(handle);
    }
}

// --- Objects and modes -------------------------------------------------------------------------

std::uint32_t EmfRecorder::newHandle() {
    // Index 0 stands for the metafile itself.
    std::uint32_t handle = 1;
    // Takes the lowest free index, so that deleted handles are reused and the player's table stays
    // small. With 1 and 3 in use, the next handle is 2.
    while (handle < handlesInUse_.size() && handlesInUse_[handle]) {
        ++handle;
    }
    if (handle >= handlesInUse_.size()) {
        handlesInUse_.resize(handle + 1, false);
    }
    handlesInUse_[handle] = true;
    // Highest index handed out so far plus one. It does not shrink when handles are released,
    // since the player's table must hold the largest index that occurs in the file.
    handleCount_ = std::max(handleCount_, handle + 1);
    return handle;
}

// Writes a delete record unless the object is still needed. Handle 0, used for stock objects, and
// handles already free are ignored, so callers can pass what they have without checking.
void EmfRecorder::releaseHandle(std::uint32_t handle) {
    if (handle == 0 || handle >= handlesInUse_.size() || !handlesInUse_[handle]) {
        return;
    }
    auto uses = [handle](const Context& c) {
        return c.penHandle == handle || c.brushHandle == handle || c.fontHandle == handle;
    };
    // A saved level counts as a use too: restoring it selects the object again, which must then
    // still exist.
    if (uses(dc_) || std::any_of(saved_.begin(), saved_.end(),
                                 [&](const auto& level) { return uses(level.second); })) {
        return;
    }
    RecordWriter w(records_, recordCount_, emrDeleteObject);
    w.u32(handle);
    handlesInUse_[handle] = false;
}

// Brings the mix mode and the pen up to date. The mix mode is a setting of the context and not of
// the pen object, so a change of mode alone creates no new pen.
void EmfRecorder::preparePen() {
    const gdi::Pen& pen = drawingState().pen;
    if (dc_.rop2 != pen.mode) {
        RecordWriter w(records_, recordCount_, emrSetRop2);
        w.u32(rop2Of(pen.mode));
        dc_.rop2 = pen.mode;
    }
    if (dc_.pen.style == pen.style && dc_.pen.width == pen.width && dc_.pen.color == pen.color) {
        return;
    }
    // Other readers know "no pen" better as the stock object than as a created null pen.
    const std::uint32_t handle = pen.style == gdi::psClear ? 0 : newHandle();
    if (handle != 0) {
        RecordWriter w(records_, recordCount_, emrCreatePen);
        w.u32(handle);
        w.u32(pen.style);
        w.i32(pen.width);
        // The width is stored as a point, of which only x counts.
        w.i32(0);
        w.u32(pen.color & 0xFFFFFF);
    }
    {
        RecordWriter w(records_, recordCount_, emrSelectObject);
        w.u32(handle != 0 ? handle : kStockObject | kStockNullPen);
    }
    // The old pen is released after the new one is selected and dc_ updated. Any earlier,
    // releaseHandle() would find it in use and keep it.
    const std::uint32_t old = dc_.penHandle;
    dc_.pen = pen;
    dc_.penHandle = handle;
    releaseHandle(old);
}

void EmfRecorder::prepareBrush() {
    const gdi::Brush& brush = drawingState().brush;
    if (dc_.brush == brush) {
        return;
    }
    // An image takes precedence over the style: a brush with style bsClear and a pattern is
    // written as a pattern brush, not as the hollow one.
    const bool patterned = brush.pattern && !brush.pattern->isNull();
    const bool hollow = brush.style == gdi::bsClear && !patterned;
    const std::uint32_t handle = hollow ? 0 : newHandle();
    if (hollow) {
        // As for pens: the stock hollow brush is what every reader understands.
    } else if (patterned) {
        const Dib dib = dibOf(*brush.pattern, false);
        // Type, size, handle and colour usage, then the four layout values: 8 words.
        constexpr std::uint32_t kFixed = 32;
        const auto layout = dibLayout(kFixed, dib);
        RecordWriter w(records_, recordCount_, emrCreateDibPatternBrushPt);
        w.u32(handle);
        w.u32(0); // colours are RGB values
        for (const std::uint32_t v : layout) {
            w.u32(v);
        }
        writeDib(w, dib);
    } else {
        RecordWriter w(records_, recordCount_, emrCreateBrushIndirect);
        w.u32(handle);
        // Relies on the hatch styles standing last in the enumeration and in the order of the
        // metafile's hatch codes, so that the distance from bsHorizontal is the code: bsHorizontal
        // itself gives 0.
        const bool hatched = brush.style >= gdi::bsHorizontal;
        w.u32(hatched ? 2u : 0u);
        w.u32(brush.color & 0xFFFFFF);
        w.u32(hatched ? static_cast<std::uint32_t>(brush.style - gdi::bsHorizontal) : 0u);
    }
    {
        RecordWriter w(records_, recordCount_, emrSelectObject);
        w.u32(handle != 0 ? handle : kStockObject | kStockNullBrush);
    }
    // As in preparePen(), the old object can go only once the new one has taken its place.
    const std::uint32_t old = dc_.brushHandle;
    dc_.brush = brush;
    dc_.brushHandle = handle;
    releaseHandle(old);
}

void EmfRecorder::prepareFont() {
    const gdi::DrawingState& state = drawingState();
    // Without a selected font the surface draws with its default font, which is written as a
    // font of its own: a stock font would be the player's default, not ours.
    const gdi::LogFont f = state.font ? state.font->logFont() : gdi::defaultLogFont(dpiY_);
    // Compares descriptions, not font objects, so another font object with an equal description
    // writes nothing.
    if (dc_.font == f) {
        return;
    }
    const std::uint32_t handle = newHandle();
    {
        RecordWriter w(records_, recordCount_, emrExtCreateFontIndirectW);
        w.u32(handle);
        w.i32(f.height);
        w.i32(f.width);
        w.i32(f.escapement);
        w.i32(f.escapement); // glyphs upright on the text line
        w.i32(f.weight);
        w.u8(f.italic ? 1 : 0);
        w.u8(f.underline ? 1 : 0);
        w.u8(f.strikeOut ? 1 : 0);
        w.u8(f.charSet);
        w.zeros(3); // default precisions and quality
        // The low bits of the pitch byte: 1 for fixed, 2 for variable, 0 for no preference.
        w.u8(f.pitch == gdi::FontPitch::Fixed ? 1 : f.pitch == gdi::FontPitch::Variable ? 2 : 0);
        const std::u16string face =
            QString::fromUtf8(f.faceName.data(), static_cast<qsizetype>(f.faceName.size()))
                .left(31)
                .toStdU16String();
        // The name field is 32 units whatever the length of the name. The name was cut to 31
        // units, so at least one zero ends it; "Arial" is followed by 27 zeros.
        for (std::size_t i = 0; i < 32; ++i) {
            w.u16(i < face.size() ? static_cast<std::uint16_t>(face[i]) : 0);
        }
    }
    {
        RecordWriter w(records_, recordCount_, emrSelectObject);
        w.u32(handle);
    }
    const std::uint32_t old = dc_.fontHandle;
    dc_.font = f;
    dc_.fontHandle = handle;
    releaseHandle(old);
}

// Writes what differs between dc_ and the wanted state, and records it in dc_ so that it is
// written once. Transform and modes are checked at every call; pen, brush and font only when the
// coming record needs them, which avoids creating objects that nothing draws with. Call it before
// opening the writer of the record it serves.
void EmfRecorder::prepare(unsigned needs) {
    const gdi::DrawingState& state = drawingState();
    auto mode = [this](std::uint32_t type, std::uint32_t value) {
        RecordWriter w(records_, recordCount_, type);
        w.u32(value);
    };
    if (!(dc_.world == state.world)) {
        RecordWriter w(records_, recordCount_, emrSetWorldTransform);
        const gdi::Transform& t = state.world;
        for (const double v : {t.m11, t.m12, t.m21, t.m22, t.dx, t.dy}) {
            w.f32(static_cast<float>(v));
        }
        // Keeps the transform at full precision although the record holds floats. Comparing with
        // the rounded values would find a difference at each call and write the record again.
        dc_.world = state.world;
    }
    if (dc_.bkMode != state.bkMode) {
        mode(emrSetBkMode, state.bkMode == gdi::BkMode::Transparent ? 1 : 2);
        dc_.bkMode = state.bkMode;
    }
    if (dc_.bkColor != state.bkColor) {
        mode(emrSetBkColor, state.bkColor);
        dc_.bkColor = state.bkColor;
    }
    if (dc_.fillMode != state.fillMode) {
        mode(emrSetPolyFillMode, state.fillMode == gdi::PolyFillMode::Winding ? 2 : 1);
        dc_.fillMode = state.fillMode;
    }
    if (dc_.arcDirection != state.arcDirection) {
        mode(emrSetArcDirection, state.arcDirection == gdi::ArcDirection::Clockwise ? 2 : 1);
        dc_.arcDirection = state.arcDirection;
    }
    if (dc_.stretchMode != state.stretchMode) {
        mode(emrSetStretchBltMode, state.stretchMode == gdi::StretchMode::Halftone ? 4 : 3);
        dc_.stretchMode = state.stretchMode;
    }
    if ((needs & NeedPen) != 0) {
        preparePen();
    }
    if ((needs & NeedBrush) != 0) {
        prepareBrush();
    }
    if ((needs & NeedFont) != 0) {
        // Text colour and alignment matter to text alone, so they are held back until a font is
        // needed as well.
        prepareFont();
        if (dc_.textColor != state.textColor) {
            mode(emrSetTextColor, state.textColor);
            dc_.textColor = state.textColor;
        }
        if (!(dc_.textAlign == state.textAlign)) {
            mode(emrSetTextAlign, textAlignFlags(state.textAlign));
            dc_.textAlign = state.textAlign;
        }
    }
}

// --- Fonts -------------------------------------------------------------------------------------

gdi::FontPtr EmfRecorder::createFont(const gdi::LogFont& logFont) {
    // Fonts come from the measuring surface, so they can be selected there again when text is
    // measured.
    return measure_->createFont(logFont);
}

// Hands out the measuring surface with the current font selected. Anything that depends on the
// font must come through here and not use measure_ directly, which may still hold an earlier font.
gdi::Surface& EmfRecorder::measurer() const {
    if (measure_->font() != drawingState().font) {
        measure_->selectFont(drawingState().font);
    }
    return *measure_;
}

gdi::TextMetrics EmfRecorder::textMetrics() const {
    return measurer().textMetrics();
}

gdi::Size EmfRecorder::textExtent(std::string_view utf8) const {
    return measurer().textExtent(utf8);
}

std::vector<std::uint8_t> EmfRecorder::faceCharSets(std::string_view faceName) const {
    // Depends on the name alone, so the font selected in measure_ does not matter.
    return measure_->faceCharSets(faceName);
}

// --- Bounds ------------------------------------------------------------------------------------

gdi::Rect EmfRecorder::noteBounds(const gdi::Rect& logical, int margin) {
    // Maps the box to device pixels first and adds the margin afterwards, so the margin counts in
    // pixels. The returned box has exclusive edges; callers pass it to RecordWriter::bounds(),
    // which makes them inclusive.
    gdi::Rect box = deviceBounds(drawingState().world, logical.normalized());
    box = {box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
    // Shapes inside a path draw nothing yet. Their box is kept apart until the path is painted,
    // and dropped if the path is aborted or used for clipping.
    std::optional<gdi::Rect>& into = inPath_ ? pathBounds_ : bounds_;
    into = unite(into, box);
    return box;
}

gdi::Rect EmfRecorder::notePoints(std::span<const gdi::Point> points) {
    std::optional<gdi::Rect> box;
    for (const gdi::Point p : points) {
        // A point covers one unit in each direction, so (3, 4) becomes {3, 4, 4, 5} and a single
        // point does not give an empty box. For curves the control points are enough, since a
        // Bézier curve stays inside their hull.
        box = unite(box, {p.x, p.y, p.x + 1, p.y + 1});
    }
    return noteBounds(box.value_or(gdi::Rect{}), penMargin());
}

// Half the pen's width, rounded up, because a line spreads to both sides of its path: width 1
// gives 1, 4 gives 2 and 5 gives 3. Widths below 1 count as 1.
int EmfRecorder::penMargin() const {
    const gdi::Pen& pen = drawingState().pen;
    return pen.style == gdi::psClear ? 0 : (std::max(1, pen.width) + 1) / 2;
}

// --- Lines and shapes --------------------------------------------------------------------------

void EmfRecorder::lineTo(gdi::Point p) {
    prepare(NeedPen);
    // Read before the position is changed below. The record holds the end point only, as the
    // player starts from its own current position.
    const gdi::Point from = drawingState().position;
    const gdi::Point ends[] = {from, p};
    notePoints(ends);
    RecordWriter w(records_, recordCount_, emrLineTo);
    w.point(p);
    // Set directly, without a move record: playing the line moves the player's position to the
    // same point.
    drawingState().position = p;
}

// Serves shapes whose record is nothing but the box. The edges are written as given, in logical
// units, while the noted bounds are in device pixels.
void EmfRecorder::boxRecord(std::uint32_t type, const gdi::Rect& box) {
    prepare(NeedPen | NeedBrush);
    noteBounds(box, penMargin());
    RecordWriter w(records_, recordCount_, type);
    w.rect(box);
}

void EmfRecorder::rectangle(const gdi::Rect& box) {
    boxRecord(emrRectangle, box);
}

void EmfRecorder::ellipse(const gdi::Rect& box) {
    boxRecord(emrEllipse, box);
}

// Cannot go through boxRecord(), because the corner sizes belong to the same record and that
// writer is closed when boxRecord() returns.
void EmfRecorder::roundRect(const gdi::Rect& box, int cornerWidth, int cornerHeight) {
    prepare(NeedPen | NeedBrush);
    noteBounds(box, penMargin());
    RecordWriter w(records_, recordCount_, emrRoundRect);
    w.rect(box);
    w.i32(cornerWidth);
    w.i32(cornerHeight);
}

void EmfRecorder::radialRecord(std::uint32_t type, const gdi::Rect& box, gdi::Point start,
                               gdi::Point end) {
    // An arc is an open line and needs no brush; a chord or pie is filled. The arc direction,
    // which decides the part of the ellipse drawn, is among the modes prepare() writes.
    prepare(type == emrArc ? NeedPen : NeedPen | NeedBrush);
    // Takes the box of the full ellipse, which may be larger than the part that is drawn.
    noteBounds(box, penMargin());
    RecordWriter w(records_, recordCount_, type);
    w.rect(box);
    w.point(start);
    w.point(end);
}

void EmfRecorder::arc(const gdi::Rect& box, gdi::Point start, gdi::Point end) {
    radialRecord(emrArc, box, start, end);
}

void EmfRecorder::chord(const gdi::Rect& box, gdi::Point start, gdi::Point end) {
    radialRecord(emrChord, box, start, end);
}

void EmfRecorder::pie(const gdi::Rect& box, gdi::Point start, gdi::Point end) {
    radialRecord(emrPie, box, start, end);
}

// Writes nothing for an empty list. Three points take 40 bytes in the 16-bit form and 52 in the
// 32-bit one. The form depends on the logical coordinates that are stored, not on where they land
// on the device.
void EmfRecorder::polyRecord(std::uint32_t type, std::span<const gdi::Point> points,
                             unsigned needs) {
    if (points.empty()) {
        return;
    }
    prepare(needs);
    const bool small = fitsInSixteenBits(points);
    const gdi::Rect box = notePoints(points);
    RecordWriter w(records_, recordCount_, small ? type + kSmallPointsOffset : type);
    w.bounds(box);
    w.u32(static_cast<std::uint32_t>(points.size()));
    writePoints(w, points, small);
}

void EmfRecorder::polygon(std::span<const gdi::Point> points) {
    polyRecord(emrPolygon, points, NeedPen | NeedBrush);
}

void EmfRecorder::polyline(std::span<const gdi::Point> points) {
    polyRecord(emrPolyline, points, NeedPen);
}

void EmfRecorder::polylineTo(std::span<const gdi::Point> points) {
    polyRecord(emrPolylineTo, points, NeedPen);
    if (!points.empty()) {
        // The player's position moves to the last point as it plays the record, and this follows
        // it. The check above is needed because back() has no meaning on an empty span.
        drawingState().position = points.back();
    }
}

void EmfRecorder::polyBezier(std::span<const gdi::Point> points) {
    polyRecord(emrPolyBezier, points, NeedPen);
}

// Moves the position like polylineTo(), whereas polyBezier() leaves it alone.
void EmfRecorder::polyBezierTo(std::span<const gdi::Point> points) {
    polyRecord(emrPolyBezierTo, points, NeedPen);
    if (!points.empty()) {
        drawingState().position = points.back();
    }
}

void EmfRecorder::polyPolyRecord(std::uint32_t type, std::span<const gdi::Point> points,
                                 std::span<const int> counts, unsigned needs) {
    // The sum is 64 bits wide so that large counts cannot wrap around to a matching total. Counts
    // {3, 4} need exactly 7 points; a negative count or another total ends the call before
    // anything is written or noted.
    std::uint64_t sum = 0;
    for (const int c : counts) {
        if (c < 0) {
            return;
        }
        sum += static_cast<std::uint64_t>(c);
    }
    if (points.empty() || counts.empty() || sum != points.size()) {
        return;
    }
    prepare(needs);
    const bool small = fitsInSixteenBits(points);
    const gdi::Rect box = notePoints(points);
    RecordWriter w(records_, recordCount_, small ? type + kSmallPointsOffset : type);
    w.bounds(box);
    // Number of figures first, then the number of points in all, then the length of each figure
    // and last the points, one figure after the other.
    w.u32(static_cast<std::uint32_t>(counts.size()));
    w.u32(static_cast<std::uint32_t>(points.size()));
    for (const int c : counts) {
        w.u32(static_cast<std::uint32_t>(c));
    }
    writePoints(w, points, small);
}

void EmfRecorder::polyPolygon(std::span<const gdi::Point> points, std::span<const int> counts) {
    polyPolyRecord(emrPolyPolygon, points, counts, NeedPen | NeedBrush);
}

void EmfRecorder::polyPolyline(std::span<const gdi::Point> points, std::span<const int> counts) {
    polyPolyRecord(emrPolyPolyline, points, counts, NeedPen);
}

// --- Paths -------------------------------------------------------------------------------------

void EmfRecorder::beginPath() {
    // Brings transform and modes up to date before the path opens, so these records stand outside
    // it if nothing changes later.
    prepare(0);
    RecordWriter w(records_, recordCount_, emrBeginPath);
    inPath_ = true;
    // Forgets the box of an earlier path that was ended but not used.
    pathBounds_.reset();
}

void EmfRecorder::endPath() {
    RecordWriter w(records_, recordCount_, emrEndPath);
    // The box is kept: the path still exists and may be painted by pathDrawRecord().
    inPath_ = false;
}

void EmfRecorder::abortPath() {
    RecordWriter w(records_, recordCount_, emrAbortPath);
    inPath_ = false;
    pathBounds_.reset();
}

void EmfRecorder::closeFigure() {
    RecordWriter w(records_, recordCount_, emrCloseFigure);
}

// Only here does the path's box join the picture's bounds, as painting is what makes it visible.
// The path is used up by this, so its box is cleared.
void EmfRecorder::pathDrawRecord(std::uint32_t type, unsigned needs) {
    prepare(needs);
    // Without a noted box the zero rectangle is used, which bounds() turns into {0, 0, -1, -1}, an
    // empty box in inclusive terms. The picture's bounds are then left unchanged.
    const gdi::Rect box = pathBounds_.value_or(gdi::Rect{});
    if (pathBounds_) {
        bounds_ = unite(bounds_, box);
    }
    pathBounds_.reset();
    RecordWriter w(records_, recordCount_, type);
    w.bounds(box);
}

void EmfRecorder::fillPath() {
    pathDrawRecord(emrFillPath, NeedBrush);
}

void EmfRecorder::strokePath() {
    pathDrawRecord(emrStrokePath, NeedPen);
}

void EmfRecorder::strokeAndFillPath() {
    pathDrawRecord(emrStrokeAndFillPath, NeedPen | NeedBrush);
}

void EmfRecorder::selectClipPath(gdi::ClipCombine combine) {
    prepare(0);
    // Clipping draws nothing, so the path's box is dropped without being added to the picture's
    // bounds.
    pathBounds_.reset();
    RecordWriter w(records_, recordCount_, emrSelectClipPath);
    w.u32(regionMode(combine));
}

// --- Areas -------------------------------------------------------------------------------------

void EmfRecorder::paintRects(std::span<const gdi::Rect> deviceRects) {
    // A region is painted with the selected brush in device pixels, as fillRect() paints.
    prepare(NeedBrush);
    std::optional<gdi::Rect> all;
    for (const gdi::Rect& r : deviceRects) {
        all = unite(all, r);
    }
    if (!all) {
        return;
    }
    // Goes straight to bounds_: the rectangles are in device pixels already, and noteBounds()
    // would apply the world transform a second time.
    bounds_ = unite(bounds_, *all);
    const auto count = static_cast<std::uint32_t>(deviceRects.size());
    RecordWriter w(records_, recordCount_, emrPaintRgn);
    w.bounds(*all);
    // The same region layout as in clipRecord(): 48 bytes for one rectangle. The record's bounds
    // above are inclusive, the edges inside the region exclusive.
    w.u32(32 + 16 * count);
    w.u32(32);
    w.u32(1);
    w.u32(count);
    w.u32(16 * count);
    w.rect(*all);
    for (const gdi::Rect& r : deviceRects) {
        w.rect(r);
    }
}

void EmfRecorder::fillRect(const gdi::Rect& rect) {
    if (rect.isEmpty()) {
        return;
    }
    // The mapping happens here because paintRects() expects device pixels.
    const gdi::Rect device = deviceBounds(drawingState().world, rect);
    paintRects({&device, 1});
}

void EmfRecorder::frameRect(const gdi::Rect& rect) {
    if (rect.isEmpty()) {
        return;
    }
    const gdi::Rect d = deviceBounds(drawingState().world, rect);
    // The sides are one device pixel thick and do not overlap, so no pixel is painted twice. For
    // {0, 0, 4, 3} they are top {0, 0, 4, 1}, bottom {0, 2, 4, 3}, left {0, 1, 1, 2} and right {3,
    // 1, 4, 2}. A height of 1 leaves the top alone, a height of 2 top and bottom, and a width of 1
    // omits the right side.
    std::vector<gdi::Rect> sides{{d.left, d.top, d.right, d.top + 1}};
    if (d.height() > 1) {
        sides.push_back({d.left, d.bottom - 1, d.right, d.bottom});
    }
    if (d.height() > 2) {
        sides.push_back({d.left, d.top + 1, d.left + 1, d.bottom - 1});
        if (d.width() > 1) {
            sides.push_back({d.right - 1, d.top + 1, d.right, d.bottom - 1});
        }
    }
    paintRects(sides);
}

// A blit without a source: the bitmap offsets and sizes among the closing zeros tell the player
// that only the brush and the destination take part.
void EmfRecorder::patBlt(const gdi::Rect& rect, gdi::Rop3 rop) {
    prepare(NeedBrush);
    const gdi::Rect box = noteBounds(rect, 0);
    RecordWriter w(records_, recordCount_, emrBitBlt);
    w.bounds(box);
    w.i32(rect.left);
    w.i32(rect.top);
    w.i32(rect.width());
    w.i32(rect.height());
    w.u32(rop);
    w.i32(0); // no source
    w.i32(0);
    writeIdentityXform(w);
    w.zeros(24); // background colour, usage, no bitmap
}

// --- Text --------------------------------------------------------------------------------------

std::vector<int> EmfRecorder::measuredAdvances(const std::u32string& text) const {
    // Differences of the prefixes' widths keep what the font does between characters (kerning)
    // and add up to the width of the whole text.
    gdi::Surface& m = measurer();
    // One advance per code point. If "A" is 9 wide and "AV" 16, the advances are 9 and 7. Each
    // prefix is measured in full, so the cost grows faster than the length of the text.
    std::vector<int> advances;
    advances.reserve(text.size());
    QString prefix;
    int before = 0;
    for (const char32_t c : text) {
        prefix += QString::fromUcs4(&c, 1);
        const QByteArray utf8 = prefix.toUtf8();
        const int width = m.textExtent(std::string_view(utf8.constData(), utf8.size())).cx;
        advances.push_back(width - before);
        before = width;
    }
    return advances;
}

void EmfRecorder::extTextOut(gdi::Point origin, std::string_view utf8,
                             const gdi::TextOutOptions& options) {
    gdi::DrawingState& state = drawingState();
    const QString qtext = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const std::u32string codePoints = qtext.toStdU32String();
    // Empty text still gives a record when the rectangle is to be filled.
    if (codePoints.empty() && !options.opaque) {
        return;
    }
    prepare(NeedFont);

    std::vector<int> advances = measuredAdvances(codePoints);
    // Advances from the caller replace the measured ones from the start; where the caller gives
    // fewer than there are characters, the rest stay measured.
    for (std::size_t i = 0; i < advances.size() && i < options.advances.size(); ++i) {
        advances[i] = options.advances[i];
    }
    std::vector<std::uint16_t> units;
    std::vector<std::int32_t> dx;
    for (std::size_t i = 0; i < codePoints.size(); ++i) {
        const char32_t c = codePoints[i];
        // Characters beyond 16 bits become a surrogate pair: 0x1F600 gives 0xD83D and 0xDE00. The
        // record needs one advance per unit, so the first unit carries the whole advance and the
        // second 0, which keeps the sum unchanged.
        if (c >= 0x10000) {
            units.push_back(static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            dx.push_back(advances[i]);
            dx.push_back(0);
        } else {
            units.push_back(static_cast<std::uint16_t>(c));
            dx.push_back(advances[i]);
        }
    }

    // Bounds: the text's cell placed by the alignment, widened to a square around the
    // reference point for rotated fonts.
    const gdi::Point at = state.textAlign.updateCurrentPosition ? state.position : origin;
    int width = 0;
    for (const int a : advances) {
        width += a;
    }
    const gdi::TextMetrics metrics = measurer().textMetrics();
    int left = at.x;
    if (state.textAlign.horizontal == gdi::HorizontalAlign::Center) {
        left -= width / 2;
    } else if (state.textAlign.horizontal == gdi::HorizontalAlign::Right) {
        left -= width;
    }
    int top = at.y;
    if (state.textAlign.vertical == gdi::VerticalAlign::Baseline) {
        top -= metrics.ascent;
    } else if (state.textAlign.vertical == gdi::VerticalAlign::Bottom) {
        top -= metrics.height;
    }
    gdi::Rect cell{left, top, left + std::abs(width), top + metrics.height};
    if (state.font && state.font->logFont().escapement % 3600 != 0) {
        // Width plus height is at least the distance from the reference point to any corner of the
        // cell, whatever the angle. For 40 by 12 the square reaches 52 to each side.
        const int reach = std::abs(width) + metrics.height;
        cell = {at.x - reach, at.y - reach, at.x + reach, at.y + reach};
    }
    if (options.clipped && !options.rect.isEmpty()) {
        // Clipped text does not show outside the rectangle, so the cell is cut down to it.
        const gdi::Rect r = options.rect.normalized();
        cell = {std::max(cell.left, r.left), std::max(cell.top, r.top),
                std::min(cell.right, r.right), std::min(cell.bottom, r.bottom)};
    }
    if (options.opaque && !options.rect.isEmpty()) {
        // The background fills the whole rectangle, including parts the text does not reach.
        cell = unite(cell, options.rect.normalized());
    }
    const gdi::Rect box = noteBounds(cell, 0);

    // Follows the move the player makes by itself when it draws the text, so no move record is
    // written. Centred text leaves the position where it was. The start point for the bounds was
    // read before this.
    if (state.textAlign.updateCurrentPosition) {
        if (state.textAlign.horizontal == gdi::HorizontalAlign::Left) {
            state.position.x += width;
        } else if (state.textAlign.horizontal == gdi::HorizontalAlign::Right) {
            state.position.x -= width;
        }
    }

    // Bytes before the string: type and size 8, bounds 16, mode 4, scales 8, origin 8, count,
    // string offset and options 12, rectangle 16, advance offset 4.
    constexpr std::uint32_t kFixed = 76;
    const auto count = static_cast<std::uint32_t>(units.size());
    // Rounded up to 4 bytes so that the advances after the string are aligned: 5 units are 10
    // bytes and take 12, which puts the advances at 76 + 12 = 88.
    const std::uint32_t stringBytes = (2 * count + 3) / 4 * 4;
    constexpr std::uint32_t kEtoOpaque = 0x2, kEtoClipped = 0x4;
    RecordWriter w(records_, recordCount_, emrExtTextOutW);
    w.bounds(box);
    w.u32(1);                                  // the compatible graphics mode
    w.f32(static_cast<float>(2540.0 / dpiX_)); // hundredths of a millimetre per unit
    w.f32(static_cast<float>(2540.0 / dpiY_));
    w.point(origin);
    // Counts 16-bit units, not characters, so a surrogate pair counts as two. There are as many
    // advances.
    w.u32(count);
    w.u32(kFixed);
    w.u32((options.opaque ? kEtoOpaque : 0) | (options.clipped ? kEtoClipped : 0));
    w.rect(options.rect);
    w.u32(kFixed + stringBytes);
    for (const std::uint16_t u : units) {
        w.u16(u);
    }
    w.zeros(stringBytes - 2 * count);
    for (const std::int32_t d : dx) {
        w.i32(d);
    }
}

// --- Images ------------------------------------------------------------------------------------

void EmfRecorder::stretchBlt(const gdi::Rect& dest, const gdi::Image32& image,
                             const gdi::Rect& source, gdi::Rop3 rop) {
    if (image.isNull()) {
        return;
    }
    // The brush is written only if the raster operation reads it.
    prepare(gdi::rop3UsesPattern(rop) ? unsigned{NeedBrush} : 0U);
    const gdi::Rect box = noteBounds(dest, 0);
    const Dib dib = dibOf(image, false);
    // Everything before the bitmap, including the fields written after the layout values: colour
    // usage, operation and destination size.
    constexpr std::uint32_t kFixed = 80;
    const auto layout = dibLayout(kFixed, dib);
    RecordWriter w(records_, recordCount_, emrStretchDiBits);
    w.bounds(box);
    w.i32(dest.left);
    w.i32(dest.top);
    // For an image of 10 rows and a source from row 2 up to row 5, the y that follows is 10 - 5 =
    // 5.
    w.i32(source.left);
    // Rows are stored bottom-up, so the source's y counts from the bitmap's last row.
    w.i32(image.height - source.bottom);
    w.i32(source.width());
    w.i32(source.height());
    for (const std::uint32_t v : layout) {
        w.u32(v);
    }
    w.u32(0); // RGB colours
    w.u32(rop);
    w.i32(dest.width());
    w.i32(dest.height());
    writeDib(w, dib);
}

void EmfRecorder::alphaBlend(const gdi::Rect& dest, const gdi::Image32& image,
                             const gdi::Rect& source, int opacity) {
    if (image.isNull()) {
        return;
    }
    prepare(0);
    const gdi::Rect box = noteBounds(dest, 0);
    // The pixels are premultiplied here because the blend record below declares a source with its
    // own alpha.
    const Dib dib = dibOf(image, true);
    constexpr std::uint32_t kFixed = 108;
    const auto layout = dibLayout(kFixed, dib);
    constexpr std::uint32_t kSourceAlpha = 1u << 24;
    RecordWriter w(records_, recordCount_, emrAlphaBlend);
    w.bounds(box);
    w.i32(dest.left);
    w.i32(dest.top);
    w.i32(dest.width());
    w.i32(dest.height());
    // The top byte says that the pixels carry alpha, the next one is the opacity for the whole
    // image: 128 gives 0x01800000. Without the clamp, a value of 256 would spill into the top
    // byte.
    w.u32(kSourceAlpha | (static_cast<std::uint32_t>(std::clamp(opacity, 0, 255)) << 16));
    // The source's top is written as it stands, counted from the image's first row, unlike in
    // stretchBlt().
    w.i32(source.left);
    w.i32(source.top);
    writeIdentityXform(w);
    w.u32(0); // background colour
    w.u32(0); // RGB colours
    for (const std::uint32_t v : layout) {
        w.u32(v);
    }
    w.i32(source.width());
    w.i32(source.height());
    writeDib(w, dib);
}

} // namespace platform
