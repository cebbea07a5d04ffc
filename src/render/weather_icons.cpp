#include "render/weather_icons.h"

#include <QFile>
#include <QImageReader>

// Resources of a static library must be registered by name once.
static void init_weather_icon_resources() { Q_INIT_RESOURCE(weather_icons); }

namespace render {

namespace {

icon_list load_strip(const char* path, int width, int height) {
    init_weather_icon_resources();
    icon_list list;
    list.width = width;
    list.height = height;
    // Read as the PNG it is: guessing the format would load every
    // image-format plugin first.
    QImageReader reader(QString::fromLatin1(path), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage strip = reader.read().convertToFormat(QImage::Format_RGB888);
    for (int i = 0; i < kWeatherIconCount; ++i) {
        QImage icon(width, height, QImage::Format_RGB888);
        icon.fill(Qt::black);
        if (strip.width() >= (i + 1) * width && strip.height() >= height)
            icon = strip.copy(i * width, 0, width, height);
        list.icons.push_back(icon);
    }
    return list;
}

}  // namespace

const icon_list& il_weather_32() {
    static const icon_list list = load_strip(":/weather_icons/il_weather_32.png", 42, 30);
    return list;
}

const icon_list& il_weather_16() {
    static const icon_list list = load_strip(":/weather_icons/il_weather_16.png", 28, 16);
    return list;
}

const icon_list& weather_icons_for(int icon_size) { return icon_size == 1 ? il_weather_32() : il_weather_16(); }

}  // namespace render
