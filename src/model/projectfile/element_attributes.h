#pragma once
// Attributes of an element by name, found in one walk over the element.
//
// Each element kind has a table of the attribute names it is read by, built
// when the program is compiled. Reading an element walks its attributes once
// and keeps, for each name of the table, the first attribute of that name
// (the one pugixml's lookup by name would return); names the table does not
// list are passed over. Readers then ask for attributes by name: the compiler
// turns the name into its place in the table and refuses a name the table
// lacks, so that a lookup costs an array index.
//
// Limits: at most 32767 names per table; names are compared byte for byte.
#include "project_file.h"
#include "xml_values.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace pf {

// The bytes a document was parsed from in place, while it is read: long
// texts met in them are shared while they live (shared_text).
class parsed_bytes {
public:
    parsed_bytes(const char* bytes, std::size_t size) : saved_begin_(begin_), saved_end_(end_) {
        forget_shared_texts();
        begin_ = bytes;
        end_ = bytes + size;
    }
    ~parsed_bytes() {
        forget_shared_texts();
        begin_ = saved_begin_;
        end_ = saved_end_;
    }
    parsed_bytes(const parsed_bytes&) = delete;
    parsed_bytes& operator=(const parsed_bytes&) = delete;

    // Whether the n bytes from p lie inside the bytes being read.
    static bool hold(const char* p, std::size_t n) {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        const auto begin = reinterpret_cast<std::uintptr_t>(begin_), end = reinterpret_cast<std::uintptr_t>(end_);
        return at >= begin && at < end && n <= end - at;
    }

private:
    static inline thread_local const char* begin_ = nullptr;
    static inline thread_local const char* end_ = nullptr;
    const char* saved_begin_;
    const char* saved_end_;
};

namespace detail {
// A cheap spread of names: their length and three of their bytes (names of
// one kind share a prefix and often differ only at the end). Collisions are
// resolved by probing.
constexpr std::uint32_t name_hash(const char* s, std::size_t n) {
    if (n == 0) return 0;
    const auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])); };
    return std::uint32_t(n) * 0x9E3779B1u ^ at(n - 1) * 0x85EBCA77u ^ at(n / 2) * 0xC2B2AE3Du ^ at(n - 1 - n / 4) * 31u;
}
constexpr std::size_t length(const char* s) {
    std::size_t n = 0;
    while (s[n]) ++n;
    return n;
}
}  // namespace detail

template <std::size_t N> class attribute_table {
public:
    static constexpr std::size_t size = N;

    consteval explicit attribute_table(const char* const (&names)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            names_[i] = names[i];
            for (std::size_t j = 0; j < i; ++j)
                if (std::string_view(names[j]) == std::string_view(names[i])) throw "an attribute name is listed twice";
        }
        for (std::int16_t& s : slots_) s = -1;
        for (std::size_t i = 0; i < N; ++i) {
            lengths_[i] = detail::length(names[i]);
            std::size_t b = bucket(detail::name_hash(names[i], lengths_[i]));
            while (slots_[b] >= 0) b = (b + 1) & mask;
            slots_[b] = static_cast<std::int16_t>(i);
        }
    }

    // The place of a name; only when compiling.
    consteval int index(std::string_view name) const {
        for (std::size_t i = 0; i < N; ++i)
            if (name == names_[i]) return static_cast<int>(i);
        throw "the attribute name is not in the table";
    }

    // Whether a name read from a file is the name at place i. Where the bytes
    // being read hold as many as this name and its terminator, that many are
    // compared: cheaper than a compare that looks for the end as it goes.
    bool is(int i, const char* name) const {
        const std::size_t n = lengths_[i] + 1;
        if (parsed_bytes::hold(name, n)) return same_bytes(names_[i], name, n);
        return std::strcmp(names_[i], name) == 0;
    }

    // The place of a name read from a file, -1 when the table lacks it.
    int find(const char* name) const {
        const std::size_t n = std::strlen(name);
        for (std::size_t b = bucket(detail::name_hash(name, n));; b = (b + 1) & mask) {
            const int i = slots_[b];
            if (i < 0 || (lengths_[i] == n && is(i, name))) return i;
        }
    }

    const char* name(int i) const { return names_[i]; }

private:
    // Names are short: eight bytes at a time, the last eight overlapping,
    // compares them without a call; no read passes the n bytes both hold.
    static bool same_bytes(const char* a, const char* b, std::size_t n) {
        if (n < 8) {
            for (std::size_t k = 0; k < n; ++k)
                if (a[k] != b[k]) return false;
            return true;
        }
        std::uint64_t x, y;
        for (std::size_t k = 0; k + 8 < n; k += 8) {
            std::memcpy(&x, a + k, 8);
            std::memcpy(&y, b + k, 8);
            if (x != y) return false;
        }
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        return x == y;
    }

    static constexpr std::size_t buckets = std::bit_ceil(2 * N);
    static constexpr std::size_t mask = buckets - 1;
    static_assert(N > 0 && N <= 32767);
    static constexpr std::size_t bucket(std::uint32_t h) { return (h >> 16 ^ h) & mask; }
    const char* names_[N] = {};
    std::size_t lengths_[N] = {};
    std::int16_t slots_[buckets] = {};
};

// A name of Table, checked and placed when compiling: a reader passes a
// string literal wherever a key is expected.
template <const auto& Table> struct attribute_key {
    int index;
    consteval attribute_key(const char* name) : index(Table.index(name)) {}
};

template <const auto& Table> class element_attributes {
public:
    using key = attribute_key<Table>;

    // `kind` (below kKinds) separates elements of one table whose attributes
    // come in different orders, such as the regions of each type.
    explicit element_attributes(const pugi::xml_node& node, std::size_t kind = 0) : node_(node) {
        // Files list an element's attributes in the same order element after
        // element, so the name that followed the last one found is tried
        // first, and the table searched only when it is another.
        std::atomic<std::int16_t>* successor = successor_[kind < kKinds ? kind : 0];
        int last = -1;
        // A parsed attribute always has a name; the empty name that follows
        // the last one ends the walk without a further call per attribute.
        for (pugi::xml_attribute a = node.first_attribute();; a = a.next_attribute()) {
            const char* name = a.name();
            if (!*name) break;
            std::atomic<std::int16_t>& guess = successor[last + 1];
            int i = guess.load(std::memory_order_relaxed);
            if (!Table.is(i, name)) {
                i = Table.find(name);
                if (i < 0) continue;
                guess.store(std::int16_t(i), std::memory_order_relaxed);
            }
            if (!has(i)) {
                present_[i / 64] |= std::uint64_t(1) << (i % 64);
                values_[i] = a.value();
            }
            last = i;
        }
    }

    bool has(key k) const { return has(k.index); }
    // Null when the element has no attribute of that name.
    attribute_text operator[](key k) const {
        return has(k.index) ? attribute_text{values_[k.index], Table.name(k.index)} : attribute_text{};
    }
    // Throws ReadError naming the element and the attribute when it is absent.
    attribute_text need(key k) const {
        if (!has(k.index)) throw_missing(node_, Table.name(k.index));
        return attribute_text{values_[k.index], Table.name(k.index)};
    }
    const char* name(key k) const { return Table.name(k.index); }
    const pugi::xml_node& node() const { return node_; }

private:
    static constexpr std::size_t N = std::remove_cvref_t<decltype(Table)>::size;
    // The place of the name that followed each place (first: the name that
    // came first) when last seen; only a guess, checked before it is used.
    static constexpr std::size_t kKinds = 16;
    static inline std::atomic<std::int16_t> successor_[kKinds][N + 1] = {};
    bool has(int i) const { return (present_[i / 64] >> (i % 64)) & 1; }

    pugi::xml_node node_;
    std::uint64_t present_[(N + 63) / 64] = {};
    // The values of the names found; only the places marked present are
    // set (a table of fifty names would otherwise clear fifty per element).
    const char* values_[N];
};

// Stores the converted value when the attribute is present.
template <const auto& Table, typename T, typename Conv>
bool take(const element_attributes<Table>& e, std::type_identity_t<attribute_key<Table>> k, T& field, Conv conv) {
    if (!e.has(k)) return false;
    field = static_cast<T>(conv(e[k]));
    return true;
}

// Text into a QString or a fixed wide field (cut to the field).
template <const auto& Table, typename Field>
void take_text(const element_attributes<Table>& e, std::type_identity_t<attribute_key<Table>> k, Field& field) {
    if (e.has(k)) assign_text(field, e[k]);
}

// A name that later names a file is taken only when it is a plain file name;
// another is logged and the field kept.
template <const auto& Table, typename Field>
void take_plain_name(const element_attributes<Table>& e, std::type_identity_t<attribute_key<Table>> k, Field& field) {
    const attribute_text a = e[k];
    if (!a) return;
    const QString text = to_text(a);
    if (is_plain_file_name(text))
        field = text;
    else
        log_refused_name(e.name(k), text);
}

}  // namespace pf
