// The weather library "Weather.dll": binding by full path and the calls into it.
#include "Dll_interface.h"

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <vector>

#include "model/services.h"
#include "platform/file_names.h"

// A function-local static, made on the first call and shared for the whole run.
weather_library& weather() {
    static weather_library lib;
    return lib;
}

bool weather_bound() { return weather().handle != nullptr; }

void unbind_weather_library() {
    weather_library& w = weather();
    if (w.handle) dlclose(w.handle);
    // Resetting to a default-built struct nulls the handle and every pointer, so weather_bound()
    // then reports false.
    w = weather_library();
}

bool bind_weather_library(const QString& path) {
    // Unbinding first means any failure below leaves no library bound.
    unbind_weather_library();
    if (!QFileInfo(path).isFile()) return false;
    // RTLD_NOW resolves the library's own symbols at load, so a broken dependency fails here;
    // RTLD_LOCAL keeps its symbols out of later loads.
    void* h = dlopen(plat::file_name_bytes(QFileInfo(path).absoluteFilePath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return false;

    weather_library w;
    w.handle = h;
    struct slot {
        const char* name;
        void** target;
    };
    // Each entry writes into the local copy w; weather() is left untouched until all six names
    // resolve.
    const slot table[] = {
        {"W_Init", reinterpret_cast<void**>(&w.W_Init)},
        {"W_GetWeather", reinterpret_cast<void**>(&w.W_GetWeather)},
        {"W_GetProvince", reinterpret_cast<void**>(&w.W_GetProvince)},
        {"W_GetCity", reinterpret_cast<void**>(&w.W_GetCity)},
        {"W_GetCounty", reinterpret_cast<void**>(&w.W_GetCounty)},
        {"W_GetCityWeather", reinterpret_cast<void**>(&w.W_GetCityWeather)},
    };
    for (const slot& s : table) {
        *s.target = dlsym(h, s.name);
        if (!*s.target) {
            // The first name missing is the one reported; the others are not tried.
            message_box(QString::fromLatin1(s.name) + QStringLiteral(" API Error!"));
            dlclose(h);
            return false;
        }
    }
    // Published only after all six pointers are set, so a bound library never has a null function.
    weather() = w;
    return true;
}

namespace {

std::u16string wide(const QString& s) { return s.toStdU16String(); }

QStringList lines_of(const std::vector<char16_t>& buffer) {
    // fromUtf16 reads up to the first zero character.
    const QString all = QString::fromUtf16(buffer.data());
    QStringList out = all.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

template <typename Call> bool list_call(QStringList* out, Call call) {
    if (!weather_bound()) return false;
    // One slot beyond the capacity passed to the library, all zeroed, so the text always ends.
    std::vector<char16_t> buffer(kWeatherBufferChars + 1, 0);
    // On a nonzero return `out` is left as it was.
    if (call(buffer.data()) != 0) return false;
    buffer[kWeatherBufferChars] = 0;  // a library that filled the whole buffer still ends here
    // A null `out` only checks that the call succeeds.
    if (out) *out = lines_of(buffer);
    return true;
}

}  // namespace

bool weather_provinces(QStringList* out) {
    return list_call(out, [](char16_t* b) { return weather().W_GetProvince(b, kWeatherBufferChars); });
}

bool weather_cities(const QString& province, QStringList* out) {
    const std::u16string p = wide(province);
    return list_call(out, [&](char16_t* b) { return weather().W_GetCity(p.c_str(), b, kWeatherBufferChars); });
}

bool weather_counties(const QString& city, QStringList* out) {
    const std::u16string c = wide(city);
    // The first argument is passed as an empty string.
    return list_call(out, [&](char16_t* b) { return weather().W_GetCounty(u"", c.c_str(), b, kWeatherBufferChars); });
}

bool weather_fetch(const QString& place) {
    if (!weather_bound()) return false;
    const std::u16string p = wide(place);
    return weather().W_GetCityWeather(p.c_str(), 0) == 0;
}
