/*
 * Reads the ".rvt" Qt data stream back into values and text formats, refusing anything this
 * program does not write. In is a cursor over the file's bytes whose failure flag is sticky: once
 * a read runs past the end or a count cannot fit, every later read returns zero or empty and ok()
 * stays false, so callers may check ok() after a run of reads rather than after each one.
 * readValue reads a type id, a null flag and the payload for that type. readFormat reads a
 * format's properties through readValue and keeps only those listed in kRules with the right type,
 * clamping or dropping out-of-range numbers. It then checks that the format's class and object
 * type suit the place it was read for.
 */
#include "platform/richtext/rvt_stream.h"

#include "platform/richtext/document.h"

#include <QBrush>
#include <QColor>
#include <QDataStream>
#include <QList>
#include <QTextLength>
#include <QTransform>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace richtext::rvt {

// Fails for a negative count or one past the bytes left, and stays failed: ok_ is never set back
// to true here, so a later small read cannot succeed after an earlier one failed.
bool In::need(qint64 n) {
    if (!ok_ || n < 0 || n > left()) ok_ = false;
    return ok_;
}

// Advances only when the bytes are there; on failure the position stays where it was.
void In::skip(qint64 n) {
    if (need(n)) p_ += n;
}

// Checks that n items of at least `each` bytes can fit in what is left, before a container
// reserves room for them. Dividing instead of multiplying avoids overflow: with 100 bytes left and
// each = 4, n up to 25 passes and 26 fails.
bool In::fits(quint64 n, int each) {
    if (!ok_ || n > quint64(left()) / quint64(each)) ok_ = false;
    return ok_;
}

// Returns 0 on failure without moving, like the other number readers, so only ok() tells a real
// zero from a failed read.
quint8 In::u8() { return need(1) ? quint8(*p_++) : 0; }

// Values are big-endian, the byte order of Qt's data stream.
template <typename T> T In::big() {
    if (!need(qint64(sizeof(T)))) return 0;
    const T v = qFromBigEndian<T>(p_);
    p_ += sizeof(T);
    return v;
}

quint16 In::u16() { return big<quint16>(); }
quint32 In::u32() { return big<quint32>(); }
qint64 In::i64() { return big<qint64>(); }

// Reads the eight bytes as an integer and copies their bits into the double, so NaN and infinities
// come through as written; callers test finiteness where it matters.
double In::f64() {
    const quint64 bits = quint64(i64());
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// A Qt string: a 32-bit byte count, then big-endian UTF-16 code units. The count 0xFFFFFFFF marks
// a null string and reads no bytes.
QString In::str() {
    const quint32 n = u32();
    if (n == 0xFFFFFFFFu || !ok_) return QString();
    // An odd count cannot hold whole UTF-16 units and fails the stream. For n = 6 the string gets
    // 3 characters and the position moves on 6 bytes.
    if ((n & 1) || !need(n)) {
        ok_ = false;
        return QString();
    }
    QString s(qsizetype(n / 2), Qt::Uninitialized);
    for (quint32 i = 0; i < n / 2; ++i) s[i] = QChar(qFromBigEndian<quint16>(p_ + 2 * i));
    p_ += n;
    return s;
}

// Same layout as str() with single bytes: 0xFFFFFFFF gives a null array, and a count past the end
// fails the stream.
QByteArray In::bytes() {
    const quint32 n = u32();
    if (n == 0xFFFFFFFFu || !ok_ || !need(n)) return QByteArray();
    QByteArray b(p_, qsizetype(n));
    p_ += n;
    return b;
}

namespace {

// Value type ids of the stream (QMetaType ids of Qt 6).
enum TypeId : quint32 {
    TBool = 1,
    TInt = 2,
    TUInt = 3,
    TLongLong = 4,
    TULongLong = 5,
    TDouble = 6,
    TVariantList = 9,
    TString = 10,
    TStringList = 11,
    TByteArray = 12,
    TBrush = 0x1002,
    TColor = 0x1003,
    TTextLength = 0x100d,
    TUser = 65536,
};

// Deepest nesting of variant lists. readFormat starts at depth 0 and each list reads its items one
// level deeper, so lists at depths 0 to 3 are read and a list at depth 4 fails the read.
constexpr int kMaxValueDepth = 4;

bool finite(double v) { return std::isfinite(v); }

// QColor: its colour model, alpha and four 16-bit fields. This program
// writes only invalid and RGB colours; the other models would need Qt's
// conversions and are refused.
std::optional<QColor> readColor(In& in) {
    const quint8 model = in.u8();
    const quint16 a = in.u16(), r = in.u16(), g = in.u16(), b = in.u16();
    // The fifth 16-bit field is read only to keep the stream in step; its value is not used.
    in.u16();
    if (!in.ok()) return std::nullopt;
    // Every field is read before the model is looked at, so the stream is in step whichever model
    // is given.
    if (model == 0) return QColor();
    if (model != 1) return std::nullopt;
    return QColor(QRgba64::fromRgba64(r, g, b, a));
}

// QBrush: style, colour, transform. Textures and gradients are not written
// by this program and are refused, as is a style outside the enumeration.
std::optional<QBrush> readBrush(In& in) {
    const quint8 style = in.u8();
    const std::optional<QColor> colour = readColor(in);
    double m[9];
    for (double& v : m) v = in.f64();
    // Styles above the last pattern style, which covers textures and gradients, are refused, and
    // so is any non-finite matrix entry below.
    if (!in.ok() || !colour || style > Qt::DiagCrossPattern) return std::nullopt;
    for (double v : m)
        if (!finite(v)) return std::nullopt;
    QBrush brush(*colour, Qt::BrushStyle(style));
    brush.setTransform(QTransform(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]));
    return brush;
}

std::optional<QTextLength> readLength(In& in) {
    const qint32 type = in.i32();
    const double v = in.f64();
    // The type must be one of the three QTextLength types, and the value must be finite.
    if (!in.ok() || type < QTextLength::VariableLength || type > QTextLength::PercentageLength || !finite(v))
        return std::nullopt;
    // The value is clamped, not refused: a percentage of 150 becomes 100, a fixed width of 20000
    // becomes 16384, a negative value becomes 0.
    const double hi = type == QTextLength::PercentageLength ? 100 : 16384;
    return QTextLength(QTextLength::Type(type), std::clamp(v, 0.0, hi));
}

std::optional<QVariant> readValue(In& in, int depth);

// Reads the payload for one type id. The number readers return 0 on a short stream, so a result
// only counts when readValue finds ok() still true afterwards.
std::optional<QVariant> readPayload(In& in, quint32 type, int depth) {
    switch (type) {
    case TBool:
        // Any nonzero byte is true.
        return QVariant(in.u8() != 0);
    case TInt:
        return QVariant(in.i32());
    case TUInt:
        return QVariant(in.u32());
    case TLongLong:
        return QVariant(in.i64());
    case TULongLong:
        // The same eight bytes as TLongLong, taken as unsigned.
        return QVariant(quint64(in.i64()));
    case TDouble: {
        const double v = in.f64();
        if (!finite(v)) return std::nullopt;
        return QVariant(v);
    }
    case TString:
        return QVariant(in.str());
    case TByteArray:
        return QVariant(in.bytes());
    case TStringList: {
        const quint32 n = in.u32();
        // Each string takes at least its 4-byte count, so n is checked against that before
        // reserving.
        if (!in.fits(n, 4)) return std::nullopt;
        QStringList list;
        list.reserve(n);
        for (quint32 i = 0; i < n && in.ok(); ++i) list << in.str();
        return QVariant(list);
    }
    case TVariantList: {
        const quint32 n = in.u32();
        // Each item is at least a 4-byte type id and a 1-byte null flag, hence 5. One bad item
        // fails the whole list.
        if (depth >= kMaxValueDepth || !in.fits(n, 5)) return std::nullopt;
        QVariantList list;
        list.reserve(n);
        for (quint32 i = 0; i < n; ++i) {
            std::optional<QVariant> v = readValue(in, depth + 1);
            if (!v) return std::nullopt;
            list << *v;
        }
        return QVariant(list);
    }
    case TBrush:
        if (auto b = readBrush(in)) return QVariant(*b);
        return std::nullopt;
    case TColor:
        if (auto c = readColor(in)) return QVariant(*c);
        return std::nullopt;
    case TTextLength:
        if (auto l = readLength(in)) return QVariant(*l);
        return std::nullopt;
    case TUser: {
        // The one value of a non-built-in type the editor writes: a table's
        // column widths.
        if (in.bytes() != QByteArray("QList<QTextLength>", 19)) return std::nullopt;
        const quint32 n = in.u32();
        // Each length is a 4-byte type and an 8-byte double, so 12 bytes.
        if (!in.fits(n, 12)) return std::nullopt;
        QList<QTextLength> list;
        list.reserve(n);
        for (quint32 i = 0; i < n; ++i) {
            std::optional<QTextLength> l = readLength(in);
            if (!l) return std::nullopt;
            list << *l;
        }
        return QVariant::fromValue(list);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QVariant> readValue(In& in, int depth) {
    const quint32 type = in.u32();
    in.u8();  // the null flag: a null value is written with its value all the same
    if (!in.ok()) return std::nullopt;
    std::optional<QVariant> v = readPayload(in, type, depth);
    // Checked again because a payload reader may have failed the stream while still returning a
    // value made of zeros.
    if (!in.ok()) return std::nullopt;
    return v;
}

// What a property may hold. Numbers out of range are clamped, enumerations
// and flags outside their values dropped.
enum class Want { Bool, Int, Enum, Flags, UInt, Real, Text, Texts, Brush, Colour, Length, Lengths, Never };

// One entry per accepted property; lo and hi default to 0, so entries for Bool, Brush, Text and
// the like need no range.
struct Rule {
    int property;
    Want want;
    double lo = 0, hi = 0;  // range of Int and Real, values of Enum, mask of Flags (in hi)
};

constexpr double kLen = 16384;  // the largest length in pixels of any margin, padding or width

// Every property the editor and the readers set; anything else is dropped.
const Rule kRules[] = {
    {QTextFormat::CssFloat, Want::Enum, 0, 2},
    {QTextFormat::LayoutDirection, Want::Enum, 0, 2},
    {QTextFormat::BackgroundBrush, Want::Brush},
    {QTextFormat::ForegroundBrush, Want::Brush},
    {QTextFormat::BlockAlignment, Want::Flags, 0, 0x1FF},
    {QTextFormat::BlockTopMargin, Want::Real, -kLen, kLen},
    {QTextFormat::BlockBottomMargin, Want::Real, -kLen, kLen},
    {QTextFormat::BlockLeftMargin, Want::Real, -kLen, kLen},
    {QTextFormat::BlockRightMargin, Want::Real, -kLen, kLen},
    {QTextFormat::TextIndent, Want::Real, -kLen, kLen},
    {QTextFormat::BlockIndent, Want::Int, 0, 100},
    {QTextFormat::LineHeight, Want::Real, 0, kLen},
    {QTextFormat::LineHeightType, Want::Enum, 0, 4},
    {QTextFormat::BlockNonBreakableLines, Want::Bool},
    {QTextFormat::BlockTrailingHorizontalRulerWidth, Want::Length},
    {QTextFormat::HeadingLevel, Want::Enum, 0, 6},
    {QTextFormat::BlockQuoteLevel, Want::Int, 0, 32},
    {QTextFormat::BlockMarker, Want::Enum, 0, 2},
    {QTextFormat::FontCapitalization, Want::Enum, 0, 4},
    {QTextFormat::FontLetterSpacing, Want::Real, -1000, 1000},
    {QTextFormat::FontWordSpacing, Want::Real, -1000, 1000},
    {QTextFormat::FontStyleHint, Want::Enum, 0, 8},
    {QTextFormat::FontStyleStrategy, Want::Flags, 0, 0xFFFF},
    {QTextFormat::FontKerning, Want::Bool},
    {QTextFormat::FontHintingPreference, Want::Enum, 0, 3},
    {QTextFormat::FontFamilies, Want::Texts},
    {QTextFormat::FontStyleName, Want::Text},
    {QTextFormat::FontLetterSpacingType, Want::Enum, 0, 1},
    {QTextFormat::FontStretch, Want::Int, 0, 4000},
    {0x2000 /* the single family of older streams */, Want::Text},
    {QTextFormat::FontPointSize, Want::Real, 1, 1638},
    {QTextFormat::FontSizeAdjustment, Want::Int, -10, 10},
    {QTextFormat::FontWeight, Want::Int, 1, 1000},
    {QTextFormat::FontItalic, Want::Bool},
    {QTextFormat::FontUnderline, Want::Bool},
    {QTextFormat::FontOverline, Want::Bool},
    {QTextFormat::FontStrikeOut, Want::Bool},
    {QTextFormat::FontFixedPitch, Want::Bool},
    {QTextFormat::FontPixelSize, Want::Int, 1, 2184},
    {QTextFormat::TextUnderlineColor, Want::Colour},
    {QTextFormat::TextVerticalAlignment, Want::Enum, 0, 6},
    {QTextFormat::TextUnderlineStyle, Want::Enum, 0, 7},
    {QTextFormat::TextToolTip, Want::Text},
    {QTextFormat::TextSuperScriptBaseline, Want::Real, -1000, 1000},
    {QTextFormat::TextSubScriptBaseline, Want::Real, -1000, 1000},
    {QTextFormat::TextBaselineOffset, Want::Real, -1000, 1000},
    {QTextFormat::IsAnchor, Want::Bool},
    {QTextFormat::AnchorHref, Want::Text},
    {QTextFormat::AnchorName, Want::Texts},
    {QTextFormat::FrameBorder, Want::Real, 0, kLen},
    {QTextFormat::FrameMargin, Want::Real, 0, kLen},
    {QTextFormat::FramePadding, Want::Real, 0, kLen},
    {QTextFormat::FrameWidth, Want::Length},
    {QTextFormat::FrameHeight, Want::Length},
    {QTextFormat::FrameTopMargin, Want::Real, 0, kLen},
    {QTextFormat::FrameBottomMargin, Want::Real, 0, kLen},
    {QTextFormat::FrameLeftMargin, Want::Real, 0, kLen},
    {QTextFormat::FrameRightMargin, Want::Real, 0, kLen},
    {QTextFormat::FrameBorderBrush, Want::Brush},
    {QTextFormat::FrameBorderStyle, Want::Enum, 0, 10},
    {QTextFormat::TableColumnWidthConstraints, Want::Lengths},
    {QTextFormat::TableCellSpacing, Want::Real, 0, kLen},
    {QTextFormat::TableCellPadding, Want::Real, 0, kLen},
    {QTextFormat::TableHeaderRowCount, Want::Int, 0, 255},
    {QTextFormat::TableBorderCollapse, Want::Bool},
    {QTextFormat::TableCellTopPadding, Want::Real, 0, kLen},
    {QTextFormat::TableCellBottomPadding, Want::Real, 0, kLen},
    {QTextFormat::TableCellLeftPadding, Want::Real, 0, kLen},
    {QTextFormat::TableCellRightPadding, Want::Real, 0, kLen},
    {QTextFormat::TableCellTopBorder, Want::Real, 0, kLen},
    {QTextFormat::TableCellBottomBorder, Want::Real, 0, kLen},
    {QTextFormat::TableCellLeftBorder, Want::Real, 0, kLen},
    {QTextFormat::TableCellRightBorder, Want::Real, 0, kLen},
    {QTextFormat::TableCellTopBorderStyle, Want::Enum, 0, 10},
    {QTextFormat::TableCellBottomBorderStyle, Want::Enum, 0, 10},
    {QTextFormat::TableCellLeftBorderStyle, Want::Enum, 0, 10},
    {QTextFormat::TableCellRightBorderStyle, Want::Enum, 0, 10},
    {QTextFormat::TableCellTopBorderBrush, Want::Brush},
    {QTextFormat::TableCellBottomBorderBrush, Want::Brush},
    {QTextFormat::TableCellLeftBorderBrush, Want::Brush},
    {QTextFormat::TableCellRightBorderBrush, Want::Brush},
    {QTextFormat::ImageName, Want::Text},
    {QTextFormat::ImageTitle, Want::Text},
    {QTextFormat::ImageAltText, Want::Text},
    {QTextFormat::ImageWidth, Want::Real, 0, kLen},
    {QTextFormat::ImageHeight, Want::Real, 0, kLen},
    {QTextFormat::ImageQuality, Want::Int, 0, 100},
    {QTextFormat::FullWidthSelection, Want::Bool},
    {QTextFormat::PageBreakPolicy, Want::Flags, 0, 0x3},
    {LineColour, Want::UInt},
    {LineWidth, Want::Int, 1, 1000},
    {CellBestWidth, Want::Int, 0, kLen},
    {CellBestHeight, Want::Int, 0, kLen},
    {CellBorderColour, Want::UInt},
    {TableBestWidth, Want::Int, -100, kLen},
    {TableBorderColour, Want::UInt},
    {TableBorderLightColour, Want::UInt},
    {CellBorderLightColour, Want::UInt},
    {TableColour, Want::UInt},
};

// A linear search of kRules. The first entry with the property wins, and nullptr means the
// property is dropped.
const Rule* ruleFor(int property) {
    for (const Rule& r : kRules)
        if (r.property == property) return &r;
    return nullptr;
}

// Compares exact type ids, so no conversion is tried: an Int property stored as a Double is
// refused, not converted.
bool typeIs(const QVariant& v, int id) { return v.metaType().id() == id; }

// The value to keep for a property, or none to drop it.
std::optional<QVariant> checked(const Rule& rule, const QVariant& v) {
    // Range examples: BlockIndent read as 250 becomes 100; FontPointSize 0.5 becomes 1; a
    // HeadingLevel of 7 is dropped; a BlockAlignment with bit 0x200 set falls outside the mask
    // 0x1FF and is dropped.
    switch (rule.want) {
    case Want::Bool:
        return typeIs(v, QMetaType::Bool) ? std::optional(v) : std::nullopt;
    case Want::UInt:
        return typeIs(v, QMetaType::UInt) ? std::optional(v) : std::nullopt;
    case Want::Int:
        if (!typeIs(v, QMetaType::Int)) return std::nullopt;
        // The clamp runs in 64-bit so the bounds taken from the double fields convert without
        // narrowing.
        return QVariant(int(std::clamp<qint64>(v.toInt(), qint64(rule.lo), qint64(rule.hi))));
    case Want::Enum:
        if (!typeIs(v, QMetaType::Int) || v.toInt() < rule.lo || v.toInt() > rule.hi) return std::nullopt;
        return v;
    case Want::Flags:
        if (!typeIs(v, QMetaType::Int) || (v.toInt() & ~int(rule.hi)) != 0) return std::nullopt;
        return v;
    case Want::Real:
        if (!typeIs(v, QMetaType::Double)) return std::nullopt;
        return QVariant(std::clamp(v.toDouble(), rule.lo, rule.hi));
    case Want::Text:
        return typeIs(v, QMetaType::QString) ? std::optional(v) : std::nullopt;
    case Want::Texts:
        return typeIs(v, QMetaType::QStringList) ? std::optional(v) : std::nullopt;
    case Want::Brush:
        return typeIs(v, QMetaType::QBrush) ? std::optional(v) : std::nullopt;
    case Want::Colour:
        return typeIs(v, QMetaType::QColor) ? std::optional(v) : std::nullopt;
    case Want::Length:
        return typeIs(v, QMetaType::QTextLength) ? std::optional(v) : std::nullopt;
    case Want::Lengths:
        // The list of lengths has no built-in id, so its meta type is compared directly.
        return v.metaType() == QMetaType::fromType<QList<QTextLength>>() ? std::optional(v) : std::nullopt;
    case Want::Never:
        break;
    }
    return std::nullopt;
}

// Decides whether a format read for a given place has the right class and object type; readFormat
// refuses the format when it does not.
bool kindMatches(const QTextFormat& f, FormatKind kind) {
    const int object = f.objectType();
    switch (kind) {
    case FormatKind::Block:
        return f.isBlockFormat();
    case FormatKind::Char:  // text in a table cell carries the cell's object type
        return f.isCharFormat() && (object == QTextFormat::NoObject || object == QTextFormat::ImageObject ||
                                    object == QTextFormat::TableCellObject || object == HorizontalLineObject);
    case FormatKind::Cell:
        return f.isCharFormat() && (object == QTextFormat::NoObject || object == QTextFormat::TableCellObject);
    case FormatKind::Table:
        return f.isFrameFormat() && object == QTextFormat::TableObject;
    case FormatKind::Frame:
        return f.isFrameFormat() && object == QTextFormat::NoObject;
    }
    return false;
}

}  // namespace

std::optional<QTextFormat> readFormat(In& in, FormatKind kind, const QSet<QString>& pictures) {
    // The format's type comes from the stream; kindMatches below decides whether it fits the place
    // it was read for.
    const qint32 type = in.i32();
    const quint32 n = in.u32();
    // Each property is at least a 4-byte id plus a 5-byte value header, hence 9.
    if (!in.fits(n, 9)) return std::nullopt;
    QTextFormat f(type);
    for (quint32 i = 0; i < n; ++i) {
        const qint32 property = in.i32();
        const std::optional<QVariant> v = readValue(in, 0);
        // Every value is read in full even when its property is dropped later, so the stream stays
        // aligned; only a value that cannot be read fails the format.
        if (!v) return std::nullopt;
        // The object type has no rule. It is taken when it is an Int and ignored otherwise, and
        // kindMatches checks it afterwards.
        if (property == QTextFormat::ObjectType) {
            if (typeIs(*v, QMetaType::Int)) f.setObjectType(v->toInt());
            continue;
        }
        const Rule* rule = ruleFor(property);
        if (!rule) continue;
        // A value of the wrong type, or outside its Enum or Flags range, is dropped; the other
        // properties of the same format are kept.
        if (std::optional<QVariant> keep = checked(*rule, *v)) f.setProperty(property, *keep);
    }
    if (!in.ok() || !kindMatches(f, kind)) return std::nullopt;
    // An image name that is not among the pictures the file carries is cleared, so no image refers
    // to a picture missing from the document.
    if (f.isImageFormat() && !pictures.contains(f.stringProperty(QTextFormat::ImageName)))
        f.clearProperty(QTextFormat::ImageName);
    // A char format with no object type, read for a cell, becomes a cell format here after
    // kindMatches has accepted it.
    if (kind == FormatKind::Cell) f.setObjectType(QTextFormat::TableCellObject);
    return f;
}

}  // namespace richtext::rvt
