// Stand-in for the weather library "Weather.dll": a small built-in list of
// places and made-up weather, written as the weather file the editor reads
// ("weather_tmp/<place>.ini" next to this library, section "WeatherInfo",
// keys "0" to "127"). Texts are zero-terminated UTF-16; output buffers hold
// `capacity` characters; 0 means success.
//
// Building with WEATHER_WITHOUT_CITYWEATHER leaves out W_GetCityWeather, which
// is how the editor's tests get a library that does not bind.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#define WEATHER_API extern "C" __attribute__((visibility("default")))

namespace {

struct County {
    const char16_t* name;
};
struct City {
    const char16_t* name;
    std::vector<const char16_t*> counties;
};
struct Province {
    const char16_t* name;
    std::vector<City> cities;
};

// The editor's new weather regions default to 北京 / 北京 / 北京.
const std::vector<Province>& places() {
    static const std::vector<Province> list = {
        {u"北京", {{u"北京", {u"北京", u"海淀", u"朝阳", u"顺义"}}}},
        {u"上海", {{u"上海", {u"上海", u"浦东", u"闵行"}}}},
        {u"天津", {{u"天津", {u"天津", u"塘沽"}}}},
        {u"广东", {{u"广州", {u"广州", u"番禺", u"从化"}}, {u"深圳", {u"深圳", u"宝安"}}}},
        {u"浙江", {{u"杭州", {u"杭州", u"萧山", u"余杭"}}, {u"宁波", {u"宁波", u"奉化"}}}},
        {u"江苏", {{u"南京", {u"南京", u"江宁"}}, {u"苏州", {u"苏州", u"昆山"}}}},
    };
    return list;
}

std::u16string text(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

// Copies the lines (CR LF between them) into the caller's buffer; a list that
// does not fit is refused rather than cut.
int fill(const std::vector<std::u16string>& lines, char16_t* buffer, int capacity) {
    if (!buffer || capacity <= 0) return 2;
    std::u16string all;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) all += u"\r\n";
        all += lines[i];
    }
    if (all.size() + 1 > size_t(capacity)) return 3;
    all.copy(buffer, all.size());
    buffer[all.size()] = 0;
    return 0;
}

// These three serve only W_GetCityWeather, which one build leaves out.
[[maybe_unused]] std::string utf8(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        std::uint32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

[[maybe_unused]] bool knownCounty(const std::u16string& name) {
    for (const auto& p : places())
        for (const auto& c : p.cities)
            for (const auto* k : c.counties)
                if (name == k) return true;
    return false;
}

std::string libraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        auto slash = path.rfind('/');
        if (slash != std::string::npos) return path.substr(0, slash + 1);
    }
    return "./";
}

// Writes the temperature digits of one field group: sign (12 "-" or 10
// blank), tens (10 blank when zero) and ones.
[[maybe_unused]] void putTemperature(int* v, int at, int degrees) {
    int a = degrees < 0 ? -degrees : degrees;
    v[at] = degrees < 0 ? 12 : 10;
    v[at + 1] = a >= 10 ? (a / 10) % 10 : 10;
    v[at + 2] = a % 10;
}

}  // namespace

WEATHER_API int W_Init() { return 0; }

WEATHER_API int W_GetWeather() { return 0; }

WEATHER_API int W_GetProvince(char16_t* buffer, int capacity) {
    std::vector<std::u16string> lines;
    for (const auto& p : places()) lines.push_back(p.name);
    return fill(lines, buffer, capacity);
}

WEATHER_API int W_GetCity(const char16_t* province, char16_t* buffer, int capacity) {
    const std::u16string want = text(province);
    for (const auto& p : places())
        if (want == p.name) {
            std::vector<std::u16string> lines;
            for (const auto& c : p.cities) lines.push_back(c.name);
            return fill(lines, buffer, capacity);
        }
    return 1;
}

// The first line is the city itself (the caller drops it), the counties follow.
WEATHER_API int W_GetCounty(const char16_t* /*unused*/, const char16_t* city, char16_t* buffer, int capacity) {
    const std::u16string want = text(city);
    for (const auto& p : places())
        for (const auto& c : p.cities)
            if (want == c.name) {
                std::vector<std::u16string> lines{c.name};
                for (const auto* k : c.counties) lines.push_back(k);
                return fill(lines, buffer, capacity);
            }
    return 1;
}

#ifndef WEATHER_WITHOUT_CITYWEATHER
// Groups 10/11, 12/13 and 14/15 (entries 80 to 127) carry today, tomorrow and
// the day after: field 0 the icon, 1 to 3 the weather names (glyph lines 26
// on, 21 "转"), 4 to 6 the low temperature; the next group's 0 to 2 the high.
WEATHER_API int W_GetCityWeather(const char16_t* place, int /*mode*/) {
    const std::u16string name = text(place);
    // Only names of the built-in list become file names.
    if (name.empty() || !knownCounty(name)) return 1;
    unsigned seed = 2166136261u;
    for (char16_t ch : name) seed = (seed ^ ch) * 16777619u;

    int v[128] = {};
    for (int day = 0; day < 3; ++day) {
        const int g = 80 + day * 16;
        const unsigned r = seed >> (day * 5);
        const int first = int(r % 8), second = int((r / 8) % 8);
        v[g + 0] = first;
        v[g + 1] = 26 + first;
        v[g + 2] = first == second ? 10 : 21;
        v[g + 3] = first == second ? 10 : 26 + second;
        const int low = int(r % 23) - 8;
        putTemperature(v, g + 4, low);
        putTemperature(v, g + 8, low + 4 + int(r % 9));
    }

    const std::string folder = libraryFolder() + "weather_tmp/";
    mkdir(folder.c_str(), 0755);
    const std::string path = folder + utf8(name) + ".ini";
    const std::string tmp = path + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return 4;
    std::fprintf(f, "[WeatherInfo]\r\n");
    for (int i = 0; i < 128; ++i) std::fprintf(f, "%d=%d\r\n", i, v[i]);
    const bool ok = std::fclose(f) == 0;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return 4;
    }
    return 0;
}
#endif
