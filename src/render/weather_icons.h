#pragma once
// The two weather icon lists: 33 pictures each (one per weather code, 0 晴
// to 32 霾, in the order of a weather region's glyph lines 26 to 58), medium
// at 42 x 30 pixels and small at 28 x 16. They are our own drawings, kept as
// resources (one strip picture per list, icons side by side); every visible
// pixel has a red component of at least 128, so that the red-only glyph
// planes and previews show the whole picture.
#include <QImage>
#include <vector>

namespace render {

constexpr int kWeatherIconCount = 33;

struct icon_list {
    int width = 0, height = 0;
    std::vector<QImage> icons;  // 24-bit, width x height each
};

const icon_list& il_weather_32();  // 42 x 30
const icon_list& il_weather_16();  // 28 x 16

// The list a weather region uses: Icon_Size 1 the medium icons, else small.
const icon_list& weather_icons_for(int icon_size);

}  // namespace render
