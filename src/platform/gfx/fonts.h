#pragma once
// Logical fonts as the drawing code uses them: a face name, a size in points,
// bold/italic/underline, a colour and an escapement. Sizes become pixels at
// 96 dpi, glyphs are drawn without antialiasing, and face names the machine
// does not have ("宋体", "Tahoma", ...) are served by an installed CJK font so
// that pixels come out the same on every run and every machine.
#include "platform/colour.h"

#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>

namespace gfx {

// Windows' MulDiv(pt, 96, 72): the character height in pixels of a point size.
constexpr int pointsToPixels(int points) { return points <= 0 ? 0 : (points * 96 + 36) / 72; }

// The installed family that stands in for the Chinese system fonts and for
// every family the machine does not have ("WenQuanYi Zen Hei Sharp", whose
// embedded bitmaps give crisp 12 and 16 pixel glyphs).
QString cjkFamily();

// Registers the substitutions once; every function here calls it itself.
void setupFonts();

// The family actually used for a face name.
QString resolveFamily(const QString& faceName);

// The Windows faces projects are commonly made with, each drawn with the
// family resolveFamily gives it.
const QStringList& projectFaceNames();

// What font lists offer: the project faces first, then the families installed
// here (private ones and names already listed left out, case ignored).
QStringList fontListNames();

// Makes Qt's own font matching (used by the rich-text layout) map a face name
// the same way resolveFamily does.
void ensureSubstitution(const QString& faceName);

struct LogFont {
    QString name = QStringLiteral("宋体");
    int size = 12;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    plat::WinColor color = 0;
    // Tenths of a degree, counter-clockwise; 0, 900, 1800 and 2700 are used.
    int escapement = 0;

    int pixelSize() const { return pointsToPixels(size); }
    // The Qt font (pixel size, no antialiasing, substituted family). The
    // escapement is not part of it: Canvas applies it when drawing.
    QFont toQFont() const;

    bool operator==(const LogFont&) const = default;
};

// The character cell of a Qt font as this layer uses it. The CJK font's
// bitmap strikes stand up to two rows above the ascent its tables declare;
// the cell moves the base line down so that Chinese glyphs stay inside it,
// keeping the declared height (a 16-pixel font keeps a 16-pixel cell, as the
// Windows fonts the screens were designed with do).
struct CellMetrics {
    int ascent = 0;
    int descent = 0;
    int height = 0;
    int overhang = 0;  // rows the glyphs rise above the font's own ascent
};
CellMetrics cellMetrics(const QFont& font);

// Text measures in the unrotated cell, as GetTextExtentPoint gives them:
// width = advance of the text, height = the cell height (ascent + descent).
QSize textExtent(const LogFont& font, const QString& text);
int textWidth(const LogFont& font, const QString& text);
int textHeight(const LogFont& font, const QString& text);

}  // namespace gfx
