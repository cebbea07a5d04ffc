#pragma once
// Typed attribute values of the project file. Each value kind is written as
// decimal text ("true"/"false" for booleans) and converted back to the same
// kind; text that is no number, or a number outside the kind's range, is an
// error (pugixml's own conversions silently give 0 or wrap).
#include "model/text_fields.h"

#include <pugixml.hpp>

#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace pf {

// An attribute that is missing where it is required, or whose text does not
// convert: reading stops and the message reaches the command that opened the
// file.
class ReadError : public std::runtime_error {
public:
    explicit ReadError(const QString& message);
    QString text() const { return QString::fromUtf8(what()); }
};

// An attribute as the reader holds it: its value and its name, both null
// when the element has no such attribute.
struct attribute_text {
    const char* text = nullptr;
    const char* name = nullptr;
    explicit operator bool() const { return text != nullptr; }
    const char* value() const { return text ? text : ""; }
};

// Parsing of a whole decimal integer: optional blanks around it, an optional
// sign, at least one digit. Nothing else is accepted.
std::optional<std::int64_t> parse_decimal(const char* text);
// Whether the text has that form, however many digits it holds.
bool is_decimal_text(const char* text);

namespace detail {
// parse_decimal and the range check, or ReadError naming the attribute.
std::int64_t ranged_slow(const attribute_text& a, std::int64_t lo, std::int64_t hi);

// A number as the writer writes it (an optional '-', then digits and nothing
// else) is read in line, where it lies; anything else goes the slow way,
// which takes the blanks and '+' parse_decimal allows, or throws.
inline std::int64_t ranged(const attribute_text& a, std::int64_t lo, std::int64_t hi) {
    const char* p = a.value();
    const bool negative = *p == '-';
    p += negative;
    std::uint64_t v = 0;
    int n = 0;
    for (unsigned d; n < 18 && (d = unsigned(static_cast<unsigned char>(p[n])) - unsigned('0')) < 10; ++n)
        v = v * 10 + d;
    if (n > 0 && p[n] == 0) {
        const std::int64_t s = negative ? -std::int64_t(v) : std::int64_t(v);
        if (s >= lo && s <= hi) return s;
    }
    return ranged_slow(a, lo, hi);
}
}  // namespace detail

// The kinds. Each reader throws ReadError on bad or out-of-range text.
inline std::int32_t to_s32(const attribute_text& a) {
    return std::int32_t(detail::ranged(a, INT32_MIN, INT32_MAX));
}
inline std::uint32_t to_u32(const attribute_text& a) { return std::uint32_t(detail::ranged(a, 0, UINT32_MAX)); }
inline std::int8_t to_s8(const attribute_text& a) { return std::int8_t(detail::ranged(a, -128, 127)); }
inline std::uint8_t to_u8(const attribute_text& a) { return std::uint8_t(detail::ranged(a, 0, 255)); }
inline std::uint16_t to_u16(const attribute_text& a) { return std::uint16_t(detail::ranged(a, 0, 65535)); }
// An unsigned byte whose field holds less than a byte (a border's width):
// refused past `most`, told with that range.
inline std::uint8_t to_u8_at_most(const attribute_text& a, std::uint8_t most) {
    return std::uint8_t(detail::ranged(a, 0, most));
}
bool to_bool(const attribute_text& a);
QString to_text(const attribute_text& a);
// The text into a field: a fixed wide array takes well-formed text straight
// from the UTF-8 (cut to the field), anything else through to_text.
inline void assign_text(QString& field, const attribute_text& a) { field = to_text(a); }
template <std::size_t N> void assign_text(wide_text<N>& field, const attribute_text& a) {
    if (!field.set_utf8(a.value())) field = to_text(a);
}
// The text as a QString shared with every earlier attribute of the same
// text in the bytes being read (see parsed_bytes): a project's regions mostly
// hold the same few templates and glyph lists.
QString shared_text(const attribute_text& a);
void forget_shared_texts();
template <std::size_t N> void assign_text(long_text<N>& field, const attribute_text& a) {
    field.set_without_nul(shared_text(a));
}
// A 32-bit pattern of bits written by some elements as signed and by others
// as unsigned: accepts -2147483648 to 4294967295 and gives the bits.
inline std::uint32_t to_bits32(const attribute_text& a) {
    return std::uint32_t(detail::ranged(a, INT32_MIN, UINT32_MAX));
}

// Writing: one attribute appended at the end of the element.
void put_text(pugi::xml_node n, const char* name, const QString& value);
void put_s32(pugi::xml_node n, const char* name, std::int32_t v);
void put_u32(pugi::xml_node n, const char* name, std::uint32_t v);
void put_s8(pugi::xml_node n, const char* name, std::uint8_t byte);  // 128..255 as -128..-1
void put_u8(pugi::xml_node n, const char* name, std::uint8_t v);
void put_u16(pugi::xml_node n, const char* name, std::uint16_t v);
void put_bool(pugi::xml_node n, const char* name, bool v);

// The error of an element without the attribute it needs.
[[noreturn]] void throw_missing(const pugi::xml_node& n, const char* name);
// Logs a name that would leave its folder; the reader keeps its old value.
void log_refused_name(const char* attribute, const QString& value);

// The first child element of a node (the Attribute child of a Panel);
// throws when there is none.
pugi::xml_node first_element(const pugi::xml_node& n);

// f(child) for each child element (other kinds of child are passed over).
template <typename F> void for_each_element(const pugi::xml_node& parent, F&& f) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) f(c);
}

// Byte packing of the four border action and speed bytes: the first in bits
// 31-24, the last in bits 7-0.
std::uint32_t pack4(const std::uint8_t b[4]);
void unpack4(std::uint32_t v, std::uint8_t b[4]);

// The Panel_Type letters by region type code, and the type of a letter (-1
// for a letter of no region type).
inline constexpr char kPanelTypeLetters[11] = {'B', 'C', 'S', 'D', 'T', 'R', 'K', 'M', 'E', 'W', 'A'};
int region_type_of_letter(int letter);

}  // namespace pf
