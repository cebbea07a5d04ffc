#pragma once
// A glyph source for exact byte tests: every character is a 4 x 3 cell
// (`char_width` by `height` when set) whatever the font. Row 0 shows the low four
// bits of the character code (bit i at pixel i), row 1 pixel 0 alone, row 2
// the next four bits. Quarter-turn escapements turn the cell as the font
// layer does.
#include "render/glyph_bitmaps.h"

namespace rtest {

class TinyGlyphs : public render::glyph_rasteriser {
public:
    int char_width = 4;
    int height = 3;

    QSize extent(const gfx::LogFont&, const QString& text) const override {
        return QSize(char_width * int(text.size()), height);
    }
    void draw(gfx::Bitmap& target, int x, int y, const gfx::LogFont& font, const QString& text) const override {
        for (int i = 0; i < text.size(); ++i) {
            const unsigned code = text.at(i).unicode();
            for (int u = 0; u < 4; ++u) {
                if (code & (1u << u)) plot(target, x, y, font, i * char_width + u, 0);
                if ((code >> 4) & (1u << u)) plot(target, x, y, font, i * char_width + u, 2);
            }
            plot(target, x, y, font, i * char_width, 1);
        }
    }

private:
    static void plot(gfx::Bitmap& b, int x, int y, const gfx::LogFont& f, int u, int v) {
        switch (f.escapement) {
        case 900:
            b.setPixel(x + v, y - u - 1, f.color);
            break;
        case 1800:
            b.setPixel(x - u - 1, y - v - 1, f.color);
            break;
        case 2700:
            b.setPixel(x - v - 1, y + u, f.color);
            break;
        default:
            b.setPixel(x + u, y + v, f.color);
        }
    }
};

}  // namespace rtest
