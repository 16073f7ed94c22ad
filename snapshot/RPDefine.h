// Constants of the snapshot format: signatures, versions, record codes and the enumerations
// whose numeric values the records carry.
//
// The numbers are the file format: they are written by the snapshot writer and read back by the
// playback engine, so none of them may change.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/pictures/Graphic.h"
#include "snapshot/RecordTable.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace snapshot {

// Signature bytes at offset 0.
inline constexpr std::uint8_t kSignatureVersioned = 0x5A; // 'Z': an i16 version follows
inline constexpr std::uint8_t kSignature2009 = 0x59;      // 'Y'
inline constexpr std::uint8_t kSignature1101 = 0x51;      // 'Q'

inline constexpr int kVersion1101 = 1101;
inline constexpr int kVersion2009 = 2009;
inline constexpr int kCurrentVersion = 2017;

// Versions from which optional fields exist.
inline constexpr int kVersionPageSizes =
    2000;                                  // bin/collate/duplex, page sizes, sample width, rotation
inline constexpr int kVersionTitle = 2010; // header title
inline constexpr int kVersionLongStrings = 2016; // two-byte text lengths
inline constexpr int kVersionFontCharset = 2018; // character set in the whole-font record

// Text lengths: one byte below 192; from VersionLongStrings two big-endian bytes holding
// length + 0xC000, so that their first byte is 0xC0 or more.
inline constexpr int kMaxShortStringLength = 191;
inline constexpr int kMaxStringLength = 16383;
inline constexpr std::uint16_t kLongStringMarker = 0xC000;

inline constexpr std::string_view kDefaultTitle = "Vellumcrafter Report";

// A graphic block's kind byte; the high bit marks a reference to a block stored earlier.
using platform::TGraphicKind;
using enum platform::TGraphicKind;
inline constexpr std::uint8_t kGraphicReferenceFlag = 0x80;

// Variable values: a slot of at most 128 bytes; a length byte of 254 or 255 marks a link.
inline constexpr int kMaxVariableSlot = 128;
inline constexpr std::uint8_t kVariableLinkToPlaceholder = 255;
inline constexpr std::uint8_t kVariableLinkRedeclared = 254;

// Record codes, from the record table. Every code not listed is invalid inside a page.
#define VALMOR_SNAPSHOT_RECORD_CODE(code, name, layout) op##name = (code),
enum TRecordCode : std::uint8_t { VALMOR_SNAPSHOT_RECORDS(VALMOR_SNAPSHOT_RECORD_CODE) };
#undef VALMOR_SNAPSHOT_RECORD_CODE

enum TStreamMode : std::uint8_t { smMemory, smFile, smUser, smTempFile };

enum TOrientation : std::uint8_t { poPortrait, poLandScape, poDefault };

enum TDuplex : std::uint8_t { dupSimplex, dupVertical, dupHorizontal };

enum TBKMode : std::uint8_t { bkTransparent, bkOpaque };

// Brush styles, raster modes and pen styles are the drawing surface's own, in the order the
// records number them.
using platform::gdi::TBrushStyle;
using platform::gdi::TPenMode;
using platform::gdi::TPenStyle;
using enum platform::gdi::TBrushStyle;
using enum platform::gdi::TPenMode;
using enum platform::gdi::TPenStyle;

enum TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };

/// Which line of a text lies on the Y of a text record.
enum TFontAlign : std::uint8_t { faBaseline, faTop, faBottom };

/// How ellipses and rectangles place their outline against the given corners.
enum TFrameMode : std::uint8_t { fmInset, fmNone, fmOutset };

/// Where a record is drawn; the filter records 84 to 86 switch printer and preview.
enum TDestination : std::uint8_t { rdPrinter, rdPreview, rdFile, rdOther1, rdOther2 };

enum TFloodFillStyle : std::uint8_t { fsSurface, fsBorder };

enum TUnits : std::uint8_t { unInch, unMM, unCM, unPoint, unUser };

enum TAccuracyMethod : std::uint8_t { amPositioning, amAppearance };

// --- Enumerations from record bytes ---------------------------------------------------------
//
// A record's enumeration field becomes its enumeration through fieldEnum, and nowhere else.
// What a value past the last named one gives is the enumeration's rule: either a named value,
// or the value itself for the font pitch and the brush and pen styles and modes, which the font
// lookup and the drawing surface each treat in a way of their own when they do not know them
// (an enumeration on std::uint8_t holds every byte).

/// What a value past `last`, the last named value of E, gives: `unknown`, or when there is none
/// the value itself.
template <typename E>
struct TFieldEnumRule {
    E last;
    std::optional<E> unknown;
};

/// The rule of every enumeration a record field carries.
inline constexpr std::tuple kFieldEnumRules{
    TFieldEnumRule<TOrientation>{poDefault, poDefault},
    TFieldEnumRule<TBKMode>{bkOpaque, bkOpaque},
    TFieldEnumRule<TFontAlign>{faBottom, faBaseline},
    TFieldEnumRule<TFrameMode>{fmOutset, fmOutset},
    TFieldEnumRule<TFloodFillStyle>{fsBorder, fsSurface},
    TFieldEnumRule<TFontPitch>{fpFixed, std::nullopt},
    TFieldEnumRule<TBrushStyle>{bsDiagCross, std::nullopt},
    TFieldEnumRule<TPenMode>{pmNotXor, std::nullopt},
    TFieldEnumRule<TPenStyle>{psInsideFrame, std::nullopt},
};

/// The enumeration value a field of a record holds, by the enumeration's rule.
template <typename E, std::integral Raw>
constexpr E fieldEnum(Raw raw) {
    constexpr TFieldEnumRule<E> kRule = std::get<TFieldEnumRule<E>>(kFieldEnumRules);
    if (raw >= 0 && static_cast<std::int64_t>(raw) <= static_cast<std::int64_t>(kRule.last)) {
        return static_cast<E>(raw);
    }
    if constexpr (kRule.unknown.has_value()) {
        return *kRule.unknown;
    } else {
        // Only a byte is kept: every byte is a value of the enumeration, a wider number is not.
        static_assert(std::is_same_v<Raw, std::uint8_t>);
        return static_cast<E>(raw);
    }
}

// Embedded codes in text.
inline constexpr char kTokenLead = '\xFD';
inline constexpr std::string_view kMacroTokenMarker = "\xFD$RPCM"; // then two decimal digits
inline constexpr std::string_view kVariableTokenMarker = "\xFD$RPCV";
inline constexpr char kVariableNameStart = '\xFC';
inline constexpr char kVariableNameEnd = '\xFB';
inline constexpr int kMacroTokenLength = 8;
inline constexpr char kFontCodeStart = '\x01';
inline constexpr char kFontCodeSeparator = '\x02';
inline constexpr char kFontCodeDropped = '\x03';
inline constexpr char kFontCodeEnd = '\x04';

/// The text whose width the writer records with every font size (record 54).
inline constexpr std::string_view kFontSampleText =
    "abcdefg hijklmnop qrstuv wxyz ABCDEFG HIJKLMNOP QRSTUV WXYZ 0123456789";

// Messages of the format's reader and writer.
inline constexpr std::string_view kMsgUnexpectedHeaderCode =
    "Unexpected header code found in report file.";
inline constexpr std::string_view kMsgUnexpectedCode = "Unexpected code found in report file.";
inline constexpr std::string_view kMsgNotPrinting =
    "Invalid method call.  Vellumcrafter is not printing.";
inline constexpr std::string_view kMsgAlreadyPrinting =
    "Invalid method call.  Vellumcrafter already printing.";
inline constexpr std::string_view kMsgUserStreamMissing = "StreamMode is smUser but Stream is nil";
inline constexpr std::string_view kMsgInputStreamError = "Error initializing input stream \"%s\"";
inline constexpr std::string_view kMsgCopyRectNotSupported =
    "CopyRect() not supported in file mode.";

} // namespace snapshot
