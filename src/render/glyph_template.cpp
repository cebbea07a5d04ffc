/*
 * Parses the clock template language into 32-bit token words, one vector per display line.
 * parse_template splits the text into lines, and line_tokens repeatedly calls
 * parse_template_token. That function skips plain text and stray "]" before the next "[", reads
 * the bracket body and encodes it through token_word. Bad tokens are consumed but not kept, so
 * token_count counts only words that are written. kind_of reads a word's kind back from its top
 * four bits.
 */
#include "render/glyph_template.h"

#include "model/Struct.h"

namespace render {

namespace {

// A plain decimal number within [0, max]; false for anything else.
bool number_in(QStringView text, std::int64_t max, std::uint32_t* out) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    if (i == text.size()) return false;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
        if (v > max) return false;  // also stops before the sum could overflow
    }
    // A minus sign is accepted only on zero, so "-0" gives 0.
    if (negative && v != 0) return false;
    *out = std::uint32_t(v);
    return true;
}

// Numbers separated by "_", each within its limit.
bool numbers_in(QStringView text, std::initializer_list<std::int64_t> limits, std::uint32_t* out) {
    int k = 0;
    const int count = int(limits.size());
    for (std::int64_t max : limits) {
        // Every number but the last ends at the next "_", and the last takes the rest of the text,
        // so an extra "_n" on the end makes the last number fail.
        const qsizetype sep = k + 1 < count ? text.indexOf(u'_') : text.size();
        if (sep < 0) return false;
        if (!number_in(text.left(sep), max, &out[k])) return false;
        // The min keeps mid from starting past the end once the last field has taken the whole
        // text.
        text = text.mid(std::min(sep + 1, text.size()));
        ++k;
    }
    return true;
}

bool token_word(QStringView body, std::uint32_t* word) {
    if (body.isEmpty()) return false;
    const QStringView rest = body.mid(1);
    std::uint32_t v[3] = {};
    switch (body[0].unicode()) {
    case u'S':
        if (!numbers_in(rest, {65535}, v)) return false;
        *word = 0x80000000u + v[0];
        return true;
    case u'C':
        if (!numbers_in(rest, {7}, v)) return false;
        *word = 0xC0000000u + v[0];
        return true;
    case u'D':
        if (!numbers_in(rest, {127, 7, 65535}, v)) return false;
        *word = (v[1] << 24) | (v[0] << 16) | v[2];
        return true;
    case u'E':
        if (!numbers_in(rest, {127, 7}, v)) return false;
        *word = 0xD0000000u | (v[1] << 24) | (v[0] << 16);
        return true;
    default:
        return false;
    }
}

}  // namespace

token_kind kind_of(std::uint32_t word) {
    if (!(word & 0x80000000u)) return token_kind::data_glyph;
    if (!(word & 0x40000000u)) return token_kind::fixed_glyph;
    if (word & 0x20000000u) return token_kind::ignored;
    return (word & 0x10000000u) ? token_kind::field : token_kind::control;
}

int parse_template_token(QString& text, std::uint32_t& word) {
    if (!text.contains(u'[') || !text.contains(u']')) return 0;
    int drops = 0;
    for (;;) {
        const qsizetype close = text.indexOf(u']');
        const qsizetype open = text.indexOf(u'[');
        // Drops every "]" that comes before the next "[", counting each one: "a]b[S1]" drops "a]"
        // once, and the call returns 2 with the word 0x80000001.
        if (close < 0 || close > open) break;
        text.remove(0, close + 1);
        ++drops;
    }
    const qsizetype open = text.indexOf(u'[');
    const qsizetype close = text.indexOf(u']', open + 1);
    // An unclosed "[" discards the rest of the text, so the next call finds no "[" and returns 0.
    if (close < 0) {
        text.truncate(open);
        return -1;
    }
    const QString body = text.mid(open + 1, close - open - 1);
    text.remove(0, close + 1);
    std::uint32_t w = 0;
    if (!token_word(body, &w)) return -1;
    word = w;
    return drops + 1;
}

std::vector<std::uint32_t> line_tokens(const QString& line) {
    std::vector<std::uint32_t> out;
    QString rest = line;
    std::uint32_t word = 0;
    // The loop stops at 0 and skips -1 results, so bad tokens disappear from the line.
    for (int r; (r = parse_template_token(rest, word)) != 0;)
        if (r > 0) out.push_back(word);
    return out;
}

QStringList text_lines(const QString& text) { return split_lines(text); }

template_layout parse_template(const QString& text) {
    template_layout t;
    for (const QString& line : text_lines(text)) {
        t.lines.push_back(line_tokens(line));
        t.token_count += int(t.lines.back().size());
    }
    return t;
}

}  // namespace render
