#include "borders.h"

#include "platform/colour.h"

#include <array>
#include <cstdlib>

namespace borders {
namespace {

// Widths of the entries, as the style lists show them.
constexpr std::array<int, kSingleCount> kSingleWidths = {1, 1, 1, 2, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4,
                                                         5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8};
constexpr std::array<int, kMultiCount> kMultiWidths = {1, 1, 2, 2, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 6,
                                                       7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8};

// How a row's pixels are laid along the edge. Each picture walks a colour
// sequence ('R' red, 'G' green, 'Y' yellow, '-' dark) in steps of `step`
// pixels, along a phase u that the shape derives from the column and row.
enum Shape : std::uint8_t {
    Flat,         // u = x
    Shift1,       // u = x - 1; pixel 0 stays dark
    DiagUp,       // stripes leaning right
    DiagDown,     // stripes leaning left
    Chevron,      // arrows pointing left
    ChevronBack,  // arrows pointing right
    Brick,        // every other row shifted by one step
    Checker,      // upper and lower half shifted by one step
    Rails,        // outer rows solid, cross-ties every `step` pixels between
};

struct Design {
    Shape shape;
    std::uint8_t step;
    const char* seq;
};

// Our own pictures. Entries 0 to 2 of both tables follow the looks the
// operators know: a full line, a dashed line offset by one pixel, a half line;
// red-green-red dashes, long red-green-red runs, and the dashes on two rows.
constexpr std::array<Design, kSingleCount> kSingle = {{
    {Flat, 64, "R"},    {Shift1, 4, "R-"},   {Flat, 32, "R-"},    {Flat, 8, "R-"},        {Flat, 64, "R"},
    {Flat, 4, "R-"},    {DiagUp, 3, "R-"},   {DiagDown, 3, "R-"}, {Chevron, 4, "R-"},     {Rails, 4, "R-"},
    {Brick, 4, "R-"},   {Flat, 64, "R"},     {Flat, 8, "R-"},     {DiagUp, 4, "R-"},      {Chevron, 4, "R-"},
    {Checker, 4, "R-"}, {Chevron, 5, "R-"},  {DiagUp, 6, "R-"},   {Flat, 64, "R"},        {Flat, 8, "R-"},
    {DiagUp, 7, "R-"},  {DiagDown, 7, "R-"}, {Chevron, 6, "R-"},  {ChevronBack, 6, "R-"}, {Rails, 8, "R-"},
    {Checker, 8, "R-"}, {Brick, 8, "R-"},    {Flat, 64, "R"},     {Flat, 16, "R-"},       {DiagUp, 8, "R-"},
    {Chevron, 8, "R-"},
}};

constexpr std::array<Design, kMultiCount> kMulti = {{
    {Shift1, 4, "RGR-"}, {Flat, 16, "RGR-"},  {Shift1, 4, "RGR-"},    {Flat, 8, "RG"},        {Flat, 4, "RGY-"},
    {DiagUp, 3, "RG"},   {DiagDown, 3, "GY"}, {Chevron, 4, "RG"},     {Rails, 4, "RG"},       {Brick, 4, "YR"},
    {Flat, 64, "Y"},     {Flat, 8, "RG"},     {DiagUp, 4, "RGY"},     {Chevron, 4, "RY"},     {Checker, 4, "RG"},
    {Rails, 8, "YG"},    {Chevron, 5, "RGY"}, {DiagUp, 6, "GR"},      {Flat, 8, "RG"},        {Flat, 8, "RGY-"},
    {DiagUp, 7, "RG"},   {DiagDown, 7, "RY"}, {Chevron, 6, "RG"},     {ChevronBack, 6, "GY"}, {Rails, 8, "RG"},
    {Checker, 8, "RG"},  {Brick, 8, "RY"},    {Flat, 8, "RG"},        {Flat, 16, "RGY-"},     {DiagUp, 8, "RG"},
    {DiagDown, 8, "GY"}, {Chevron, 8, "RG"},  {ChevronBack, 8, "RY"}, {Rails, 8, "YR"},       {Checker, 8, "RG"},
    {Brick, 8, "RGY"},
}};

std::uint32_t colour_of(char c) {
    switch (c) {
    case 'R':
        return plat::winRgb(0xFF, 0, 0);
    case 'G':
        return plat::winRgb(0, 0xFF, 0);
    case 'Y':
        return plat::winRgb(0xFF, 0xFF, 0);
    default:
        return 0;
    }
}

int seq_len(const char* s) {
    int n = 0;
    while (s[n]) ++n;
    return n;
}

std::uint32_t design_pixel(const Design& d, int w, int x, int r) {
    const int step = d.step;
    const int len = seq_len(d.seq);
    const int half = std::abs(2 * r - (w - 1)) / 2;  // distance from the middle row
    int u = x;
    switch (d.shape) {
    case Flat:
        break;
    case Shift1:
        if (x == 0) return 0;
        u = x - 1;
        break;
    case DiagUp:
        u = x + r;
        break;
    case DiagDown:
        u = x + (w - 1 - r);
        break;
    case Chevron:
        u = x + half;
        break;
    case ChevronBack:
        u = x + (w - half);
        break;
    case Brick:
        u = x + (r % 2) * step;
        break;
    case Checker:
        u = x + ((2 * r) / w) * step;
        break;
    case Rails:
        if (r == 0 || r == w - 1) return colour_of(d.seq[0]);
        if (x % step != 0) return 0;
        return colour_of(len > 1 && d.seq[1] != '-' ? d.seq[1] : d.seq[0]);
    }
    return colour_of(d.seq[(u / step) % len]);
}

using Picture = std::array<std::array<std::uint32_t, kColumns>, kRows>;

template <std::size_t N>
std::array<Picture, N> draw_all(const std::array<Design, N>& designs, const std::array<int, N>& widths) {
    std::array<Picture, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        for (int r = 0; r < kRows; ++r)
            for (int x = 0; x < kColumns; ++x)
                out[i][r][x] = r < widths[i] ? design_pixel(designs[i], widths[i], x, r) : 0;
    return out;
}

const std::array<Picture, kSingleCount>& single_pictures() {
    static const auto pics = draw_all(kSingle, kSingleWidths);
    return pics;
}
const std::array<Picture, kMultiCount>& multi_pictures() {
    static const auto pics = draw_all(kMulti, kMultiWidths);
    return pics;
}

int reduce(Kind kind, int index) {
    const int n = count(kind);
    int i = index % n;
    return i < 0 ? i + n : i;
}

const Picture& picture_of(Kind kind, int index) {
    const int i = reduce(kind, index);
    return kind == Kind::Multi ? multi_pictures()[i] : single_pictures()[i];
}

}  // namespace

int count(Kind kind) { return kind == Kind::Multi ? kMultiCount : kSingleCount; }

int width(Kind kind, int index) {
    const int i = reduce(kind, index);
    return kind == Kind::Multi ? kMultiWidths[i] : kSingleWidths[i];
}

QString width_text(Kind kind, int index) { return QString::number(width(kind, index)); }

std::uint32_t pixel(Kind kind, int index, int x, int y) {
    if (x < 0 || x >= kColumns || y < 0 || y >= kRows) return 0;
    return picture_of(kind, index)[y][x];
}

QImage picture(Kind kind, int index) {
    QImage img(kColumns, kRows, QImage::Format_RGB32);
    const Picture& p = picture_of(kind, index);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) img.setPixel(x, y, plat::toQRgb(p[y][x]));
    return img;
}

Kind kind_of_mode(int frame_mode) { return frame_mode == 2 ? Kind::Multi : Kind::Single; }

Rebuilt build_frame_pattern(int frame_mode, int style, std::uint8_t colour_code, Pattern& pattern) {
    const Kind kind = kind_of_mode(frame_mode);
    Rebuilt out;
    out.index = reduce(kind, style);
    // The width lists hold only 1 to 8; the bound keeps the rows inside the
    // pattern whatever the tables say.
    out.width = width(kind, out.index);
    if (out.width > kRows) out.width = kRows;
    if (out.width < 1) out.width = 1;
    const Picture& pic = picture_of(kind, out.index);
    for (int r = 0; r < out.width; ++r) {
        for (int x = 0; x < kColumns; ++x) {
            const std::uint32_t c = pic[r][x];
            const std::uint32_t red = plat::winRed(c), green = plat::winGreen(c);
            if (kind == Kind::Multi) {
                pattern[r][x] = red | (green << 8);
            } else {
                std::uint32_t v = 0;
                if (colour_code & 1) v |= red;
                if (colour_code & 2) v |= red << 8;
                if (colour_code & 4) v |= red << 16;
                pattern[r][x] = v;
            }
        }
    }
    return out;
}

}  // namespace borders
