/*
 * Maps logical face names to installed families and measures character cells. Chosen Windows face
 * names are forced onto a CJK family, picked once from a fixed preference list, and setupFonts
 * registers them as QFont substitutions; resolveFamily calls it first. resolveFamily caches its
 * answer per exact face name, so each answer reflects the font database at that name's first
 * lookup. cellMetrics extends the font's declared ascent and descent to cover the ink of sample
 * Chinese glyphs, and caches the result per family, pixel size, bold and italic.
 */
#include "platform/gfx/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QSet>

namespace gfx {

namespace {

// Windows face names that always go to the CJK font, even where a font of that
// name happens to be installed: the screens were designed with their metrics.
const QStringList& forcedNames() {
    static const QStringList names = {
        QStringLiteral("宋体"),    QStringLiteral("新宋体"), QStringLiteral("SimSun"),
        QStringLiteral("NSimSun"), QStringLiteral("Tahoma"),
    };
    return names;
}

// The match ignores case, so "tahoma" is forced just as "Tahoma" is.
bool isForced(const QString& name) {
    for (const QString& n : forcedNames())
        if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Keys are exact strings: "Tahoma" and "tahoma" are cached separately.
QHash<QString, QString>& resolvedCache() {
    static QHash<QString, QString> cache;
    return cache;
}

}  // namespace

const QStringList& projectFaceNames() {
    static const QStringList names = {
        QStringLiteral("宋体"),        QStringLiteral("新宋体"),   QStringLiteral("黑体"),
        QStringLiteral("楷体"),        QStringLiteral("仿宋"),     QStringLiteral("隶书"),
        QStringLiteral("幼圆"),        QStringLiteral("微软雅黑"), QStringLiteral("SimSun"),
        QStringLiteral("NSimSun"),     QStringLiteral("SimHei"),   QStringLiteral("Microsoft YaHei"),
        QStringLiteral("Tahoma"),      QStringLiteral("Arial"),    QStringLiteral("Times New Roman"),
        QStringLiteral("Courier New"), QStringLiteral("Verdana"),
    };
    return names;
}

// Duplicates are compared in lower case, so an installed "arial" is dropped behind the project's
// "Arial", and the project names stay first.
QStringList fontListNames() {
    QStringList names = projectFaceNames();
    QSet<QString> seen;
    for (const QString& n : names) seen.insert(n.toLower());
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family) || seen.contains(family.toLower())) continue;
        seen.insert(family.toLower());
        names << family;
    }
    return names;
}

QString cjkFamily() {
    // Chosen once per process: the first candidate the font database has, else the family of the
    // general system font.
    static const QString family = [] {
        const QStringList candidates = {QStringLiteral("WenQuanYi Zen Hei Sharp"), QStringLiteral("WenQuanYi Zen Hei"),
                                        QStringLiteral("WenQuanYi Zen Hei Mono")};
        for (const QString& c : candidates)
            if (QFontDatabase::hasFamily(c)) return c;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

void setupFonts() {
    static bool done = false;
    if (done) return;
    done = true;
    const QString cjk = cjkFamily();
    for (const QString& n : forcedNames()) {
        // Clearing the name first leaves the CJK family as its only substitute.
        QFont::removeSubstitutions(n);
        QFont::insertSubstitution(n, cjk);
    }
}

QString resolveFamily(const QString& faceName) {
    setupFonts();
    auto& cache = resolvedCache();
    auto it = cache.constFind(faceName);
    if (it != cache.constEnd()) return *it;
    QString family;
    // Blank names, forced names and names the database lacks all get the CJK family; any other
    // name is used as given.
    if (faceName.trimmed().isEmpty() || isForced(faceName) || !QFontDatabase::hasFamily(faceName))
        family = cjkFamily();
    else
        family = faceName;
    cache.insert(faceName, family);
    return family;
}

void ensureSubstitution(const QString& faceName) {
    if (faceName.isEmpty()) return;
    const QString family = resolveFamily(faceName);
    if (family.compare(faceName, Qt::CaseInsensitive) == 0) return;
    // Keyed in lower case, so each face is registered only once whatever its case.
    static QSet<QString> added;
    const QString key = faceName.toLower();
    if (added.contains(key)) return;
    added.insert(key);
    QFont::removeSubstitutions(faceName);
    QFont::insertSubstitution(faceName, family);
}

QFont LogFont::toQFont() const {
    QFont f;
    f.setFamilies({resolveFamily(name)});
    // pointsToPixels gives 0 for sizes of 0 or below, and a pixel size must be positive.
    f.setPixelSize(std::max(1, pixelSize()));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setKerning(false);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias | QFont::PreferBitmap));
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

CellMetrics cellMetrics(const QFont& font) {
    struct Key {
        QString family;
        int px;
        bool bold, italic;
        bool operator==(const Key&) const = default;
    };
    static QList<std::pair<Key, CellMetrics>> cache;
    const Key key{font.families().value(0, font.family()), font.pixelSize(), font.bold(), font.italic()};
    for (const auto& [k, m] : cache)
        if (k == key) return m;
    const QFontMetrics fm(font);
    // The ink box's top is negative above the base line. Ascent 13 with an ink top of -15 becomes
    // ascent 15 with overhang 2.
    const QRect ink = fm.tightBoundingRect(QStringLiteral("汉字国高度"));
    CellMetrics m;
    m.height = fm.height();
    m.ascent = fm.ascent();
    if (-ink.top() > m.ascent) {
        m.overhang = -ink.top() - m.ascent;
        m.ascent = -ink.top();
    }
    // With height 16 and the new ascent 15, descent is 1. An ink bottom of 0 needs 1 row, so the
    // height stays 16; a bottom of 2 would need 3 rows and make it 18.
    m.descent = m.height - m.ascent;
    const int below = ink.bottom() + 1;  // rows at and under the base line
    if (below > m.descent) m.descent = below;
    m.height = m.ascent + m.descent;
    // Lookup is linear; past 256 entries the list is emptied rather than trimmed.
    if (cache.size() > 256) cache.clear();
    cache.append({key, m});
    return m;
}

QSize textExtent(const LogFont& font, const QString& text) {
    const QFont qf = font.toQFont();
    const QFontMetrics fm(qf);
    // Width is the advance, not the ink extent; height is the cell as cellMetrics widened it.
    return QSize(fm.horizontalAdvance(text), cellMetrics(qf).height);
}

int textWidth(const LogFont& font, const QString& text) { return textExtent(font, text).width(); }
int textHeight(const LogFont& font, const QString& text) { return textExtent(font, text).height(); }

}  // namespace gfx
