#pragma once
// The weather library "Weather.dll", bound by full path for the whole run.
// Texts are zero-terminated UTF-16; list buffers hold 2048 characters with one
// name per line; 0 means success.
#include <QString>
#include <QStringList>

using W_Init_fn = int (*)();
using W_GetWeather_fn = int (*)();
using W_GetProvince_fn = int (*)(char16_t* buffer, int capacity);
using W_GetCity_fn = int (*)(const char16_t* province, char16_t* buffer, int capacity);
using W_GetCounty_fn = int (*)(const char16_t* unused, const char16_t* city, char16_t* buffer, int capacity);
using W_GetCityWeather_fn = int (*)(const char16_t* place, int mode);

struct weather_library {
    void* handle = nullptr;
    W_Init_fn W_Init = nullptr;
    W_GetWeather_fn W_GetWeather = nullptr;
    W_GetProvince_fn W_GetProvince = nullptr;
    W_GetCity_fn W_GetCity = nullptr;
    W_GetCounty_fn W_GetCounty = nullptr;
    W_GetCityWeather_fn W_GetCityWeather = nullptr;
};

inline constexpr int kWeatherBufferChars = 2048;

weather_library& weather();
bool weather_bound();

// Unloads a bound library first. False when the file is missing, does not
// load (no message), or lacks a function ("<name> API Error!" through the
// notifier, then the library is unloaded).
bool bind_weather_library(const QString& path);
void unbind_weather_library();

// Convenience for the weather page: the lists split into lines, false when the
// library is not bound or the call did not return 0.
bool weather_provinces(QStringList* out);
bool weather_cities(const QString& province, QStringList* out);
bool weather_counties(const QString& city, QStringList* out);  // the library's lines, first line included
bool weather_fetch(const QString& place);                      // W_GetCityWeather(place, 0) == 0
