#pragma once
// The model keeps Windows colour values (0x00BBGGRR: red in the low byte).
// Every conversion to and from Qt goes through here.
#include <QColor>
#include <QRgb>
#include <cstdint>

namespace plat {

using WinColor = std::uint32_t;

constexpr WinColor winRgb(int r, int g, int b) {
    return WinColor(r & 0xFF) | (WinColor(g & 0xFF) << 8) | (WinColor(b & 0xFF) << 16);
}
constexpr WinColor clBlack = winRgb(0, 0, 0);
constexpr WinColor clRed = winRgb(255, 0, 0);

constexpr int winRed(WinColor c) { return int(c & 0xFF); }
constexpr int winGreen(WinColor c) { return int((c >> 8) & 0xFF); }
constexpr int winBlue(WinColor c) { return int((c >> 16) & 0xFF); }

constexpr QRgb toQRgb(WinColor c) { return qRgb(winRed(c), winGreen(c), winBlue(c)); }
constexpr WinColor fromQRgb(QRgb c) { return winRgb(qRed(c), qGreen(c), qBlue(c)); }
inline QColor toQColor(WinColor c) { return QColor(winRed(c), winGreen(c), winBlue(c)); }
inline WinColor fromQColor(const QColor& c) { return winRgb(c.red(), c.green(), c.blue()); }

}  // namespace plat
