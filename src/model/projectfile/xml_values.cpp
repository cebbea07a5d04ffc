/*
 * Converts attribute text from project-file XML into numbers, booleans and QStrings, and writes
 * values back as attributes. A failed read throws ReadError with a message from language_text_or.
 * Numbers go through read_decimal, which accepts surrounding blanks and a sign and rejects
 * anything else, and ranged_slow adds the range check. Text decoding keeps byte order marks and
 * surrogates written as character references, and utf8_of writes lone surrogates as U+FFFD,
 * matching what text_of reads. shared_text keeps, per thread, the decoded QStrings of up to 32
 * recent values so that repeated texts share one QString. Small helpers pack bytes, find a first
 * element child and map panel letters to region types.
 */
#include "xml_values.h"

#include "element_attributes.h"

#include "model/effects_colours.h"
#include "model/message_text.h"
#include "model/services.h"

#include <QByteArray>
#include <QStringDecoder>
#include <cstring>
#include <limits>

namespace pf {

// toStdString converts to UTF-8, so what() returns the message as UTF-8 bytes.
ReadError::ReadError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {
// The arg calls fill %1..%4 in order with the value, the attribute name, the lower bound and the
// upper bound.
constexpr message_text kNotWhole{"ValueNotWhole", "'%1' is not a valid value for %2 (a whole number from %3 to %4)",
                                 u"'%1' 不是 %2 的有效值 (应为 %3 到 %4 的整数)"};
constexpr message_text kNotBool{"ValueNotBool", "'%1' is not a valid value for %2 (true or false)",
                                u"'%1' 不是 %2 的有效值 (应为 true 或 false)"};
constexpr message_text kNoAttribute{"ElementWithoutAttribute", "The %1 element has no attribute %2",
                                    u"%1 元素没有属性 %2"};
constexpr message_text kNoChild{"ElementWithoutChild", "The %1 element \"%2\" has no child element",
                                u"%1 元素 \"%2\" 没有子元素"};
constexpr message_text kNameIgnored{"NameIgnored",
                                    "A name in the project file is not valid and was left out: %1=\"%2\"",
                                    u"工程文件中的名称无效,已忽略: %1=\"%2\""};
}  // namespace

namespace {

// parse_decimal's work with a plain flag: built as an optional, the result
// went through memory and stalled the many small reads of a project file.
inline bool read_decimal(const char* text, std::int64_t& out) {
    // A null value counts as not a number rather than zero.
    if (!text) return false;
    const char* p = text;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (blank(*p)) ++p;
    bool negative = false;
    // The sign is consumed before the digit check, so "-" or "+" alone fails, and "-0" reads as 0.
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    if (*p < '0' || *p > '9') return false;
    std::uint64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + std::uint64_t(*p++ - '0');
        // Capping at 2^40 keeps v from overflowing on long digit strings. Exactly 2^40 still
        // passes, and the caller's range check rejects what is too large.
        if (v > (std::uint64_t(1) << 40)) return false;  // far beyond every kind
    }
    while (blank(*p)) ++p;
    // Anything after the trailing blanks fails, such as "12px" or "1.5".
    if (*p) return false;
    // The cap keeps v within int64, so negating it cannot overflow.
    out = negative ? -std::int64_t(v) : std::int64_t(v);
    return true;
}

}  // namespace

std::optional<std::int64_t> parse_decimal(const char* text) {
    std::int64_t v;
    if (!read_decimal(text, v)) return std::nullopt;
    return v;
}

// Checks the same syntax as read_decimal but without its size cap, so a 30-digit string is true
// here yet fails read_decimal.
bool is_decimal_text(const char* text) {
    if (!text) return false;
    const char* p = text;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (blank(*p)) ++p;
    if (*p == '+' || *p == '-') ++p;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
    while (blank(*p)) ++p;
    return *p == 0;
}

namespace {

// Marked cold and noinline so the message formatting stays out of the callers' fast path.
[[noreturn, gnu::cold, gnu::noinline]] void throw_not_in_range(const attribute_text& a, std::int64_t lo,
                                                               std::int64_t hi) {
    throw ReadError(language_text_or(kNotWhole).arg(QString::fromUtf8(a.value()), QString::fromUtf8(a.name),
                                                    QString::number(lo), QString::number(hi)));
}

}  // namespace

// A value that does not parse and one outside lo..hi raise the same message. For example "300"
// with lo 0 and hi 255 throws.
std::int64_t detail::ranged_slow(const attribute_text& a, std::int64_t lo, std::int64_t hi) {
    std::int64_t v;
    if (!read_decimal(a.value(), v) || v < lo || v > hi) throw_not_in_range(a, lo, hi);
    return v;
}

// After trimming, true and false match in any case, as do "1" and "0". Anything else, such as
// "yes", throws.
bool to_bool(const attribute_text& a) {
    const QString t = QString::fromUtf8(a.value()).trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")) return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")) return false;
    throw ReadError(language_text_or(kNotBool).arg(QString::fromUtf8(a.value()), QString::fromUtf8(a.name)));
}

namespace {

// A character that UTF-8 cannot hold but a character reference can put in
// the document ("&#xD800;"): a surrogate, written in UTF-8's three-byte form.
bool is_surrogate_at(const unsigned char* p, qsizetype i, qsizetype n) {
    // 0xED followed by a byte in A0..BF is the three-byte form of U+D800..U+DFFF.
    return i + 2 < n && p[i] == 0xED && (p[i + 1] & 0xE0) == 0xA0 && (p[i + 2] & 0xC0) == 0x80;
}

char16_t surrogate_at(const unsigned char* p, qsizetype i) {
    // ED supplies the high nibble D. For example ED A0 80 gives 0xD000 | (0x20 << 6) | 0 = 0xD800.
    return char16_t(0xD000 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F));
}

// The text as it was written. QString::fromUtf8 drops a byte order mark at
// the start of what it is given and makes three U+FFFD of one surrogate;
// here a mark stays where it stands, a pair of surrogates is the character
// they make and a lone one is one U+FFFD, as the writer writes it.
QString text_of(const char* text, qsizetype n) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // Without a mark and without any 0xED byte, plain fromUtf8 gives the same result.
    const bool mark = n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
    const auto* lead = static_cast<const char*>(std::memchr(text, 0xED, size_t(n)));
    if (!mark && !lead) return QString::fromUtf8(text, n);
    // Each run is decoded as a whole, a mark at its start kept.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QString out;
    out.reserve(n);
    qsizetype run = 0;
    // Scanning starts at the first 0xED. With only a mark, the loop is skipped and the whole text
    // is decoded as one run.
    for (qsizetype i = lead ? lead - text : n; i < n; ++i) {
        if (!is_surrogate_at(p, i, n)) continue;
        out += utf8.decode(QByteArrayView(text + run, i - run));
        const char16_t first = surrogate_at(p, i);
        // A high surrogate followed by a low one keeps both code units. i += 3 here plus i += 2
        // below steps past all six bytes.
        if (QChar::isHighSurrogate(first) && is_surrogate_at(p, i + 3, n) &&
            QChar::isLowSurrogate(surrogate_at(p, i + 3))) {
            out += QChar(first);
            out += QChar(surrogate_at(p, i + 3));
            i += 3;
        } else {
            out += QChar(QChar::ReplacementCharacter);
        }
        // Skips the rest of the three-byte sequence, and the next run starts just after it.
        i += 2;
        run = i + 1;
    }
    out += utf8.decode(QByteArrayView(text + run, n - run));
    return out;
}

// The text's UTF-8, a lone surrogate written as one U+FFFD (EF BF BD), where
// QString::toUtf8 writes '?'.
QByteArray utf8_of(const QString& text) {
    if (text.isValidUtf16()) return text.toUtf8();
    QString mended = text;
    for (qsizetype i = 0; i < mended.size(); ++i) {
        const QChar c = mended.at(i);
        // A valid pair is stepped over whole, so its low half is not taken for a lone surrogate.
        if (c.isHighSurrogate() && i + 1 < mended.size() && mended.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            mended[i] = QChar(QChar::ReplacementCharacter);
    }
    return mended.toUtf8();
}

}  // namespace

// Reads the value only up to its first NUL.
QString to_text(const attribute_text& a) {
    const char* v = a.value();
    return text_of(v, qsizetype(std::strlen(v)));
}

namespace {
// The last few long texts met in the bytes being read, by their bytes there.
struct met_text {
    // Points into the parsed bytes without owning them, and lookups dereference it with memcmp.
    const char* bytes = nullptr;
    std::size_t size = 0;
    QString text;
};
constexpr unsigned kMet = 32;
// Filled round-robin: once all 32 slots are used, the next new text overwrites slot 0, then slot
// 1.
thread_local met_text met[kMet];
thread_local unsigned met_count = 0, met_next = 0;
}  // namespace

// The cache holds pointers into the parsed bytes, so this must run before those bytes are freed or
// reused.
void forget_shared_texts() {
    for (unsigned i = 0; i < met_count; ++i) met[i] = met_text();
    met_count = met_next = 0;
}

QString shared_text(const attribute_text& a) {
    const char* v = a.value();
    const std::size_t n = std::strlen(v);
    // Values whose bytes parsed_bytes::hold does not accept are decoded each time and never
    // cached.
    if (!parsed_bytes::hold(v, n + 1)) return text_of(v, qsizetype(n));
    for (unsigned i = 0; i < met_count; ++i)
        if (met[i].size == n && std::memcmp(met[i].bytes, v, n) == 0) return met[i].text;
    QString text = text_of(v, qsizetype(n));
    met[met_next] = met_text{v, n, text};
    met_next = (met_next + 1) % kMet;
    if (met_count < kMet) ++met_count;
    return text;
}

void put_text(pugi::xml_node n, const char* name, const QString& value) {
    n.append_attribute(name).set_value(utf8_of(value).constData());
}
void put_s32(pugi::xml_node n, const char* name, std::int32_t v) {
    n.append_attribute(name).set_value(QByteArray::number(v).constData());
}
void put_u32(pugi::xml_node n, const char* name, std::uint32_t v) {
    n.append_attribute(name).set_value(QByteArray::number(v).constData());
}
// Writes the byte as signed, so 200 becomes "-56", whereas put_u8 would write "200".
void put_s8(pugi::xml_node n, const char* name, std::uint8_t byte) {
    n.append_attribute(name).set_value(QByteArray::number(int(std::int8_t(byte))).constData());
}
void put_u8(pugi::xml_node n, const char* name, std::uint8_t v) {
    n.append_attribute(name).set_value(QByteArray::number(int(v)).constData());
}
void put_u16(pugi::xml_node n, const char* name, std::uint16_t v) {
    n.append_attribute(name).set_value(QByteArray::number(int(v)).constData());
}
// Writes "true" or "false", both of which to_bool reads back.
void put_bool(pugi::xml_node n, const char* name, bool v) { n.append_attribute(name).set_value(v ? "true" : "false"); }

void throw_missing(const pugi::xml_node& n, const char* name) {
    throw ReadError(language_text_or(kNoAttribute).arg(QString::fromUtf8(n.name()), QString::fromUtf8(name)));
}

void log_refused_name(const char* attribute, const QString& value) {
    log_message(LOG_RED, language_text_or(kNameIgnored).arg(QString::fromLatin1(attribute), value));
}

// Skips non-element children such as text and comments.
pugi::xml_node first_element(const pugi::xml_node& n) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return c;
    // The message names the element and its Panel_Name, and an absent Panel_Name gives an empty
    // string.
    throw ReadError(language_text_or(kNoChild).arg(QString::fromUtf8(n.name()),
                                                   QString::fromUtf8(n.attribute("Panel_Name").value())));
}

// Big-endian: {1, 2, 3, 4} gives 0x01020304, and unpack4 reverses it.
std::uint32_t pack4(const std::uint8_t b[4]) {
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}
void unpack4(std::uint32_t v, std::uint8_t b[4]) {
    b[0] = std::uint8_t(v >> 24);
    b[1] = std::uint8_t(v >> 16);
    b[2] = std::uint8_t(v >> 8);
    b[3] = std::uint8_t(v);
}

// The first type whose letter matches wins, and -1 means no type among 0..10 has this letter.
int region_type_of_letter(int letter) {
    for (int type = 0; type < 11; ++type)
        if (kPanelTypeLetters[type] == letter) return type;
    return -1;
}

}  // namespace pf
