/*
 * Reads the controller description, an INI file that defaults to led.ctl beside the program, and
 * copies its per-type limits onto a control card and its screen. Each query opens the file anew
 * through plat::IniFile. type_names lists the types under TYPE. capabilities reads one type's
 * section: a width for each colour mode and height step, plus the link mask, limits and region
 * mask. apply_type_capabilities writes these into the card's tables, which
 * largest_width_for_height and largest_height then search.
 */
#include "model/controller_description.h"

#include <QFileInfo>
#include <algorithm>

#include "model/Struct.h"
#include "platform/apppaths.h"
#include "platform/profile.h"

namespace ledctl {

namespace {
const QString kType = QStringLiteral("TYPE");
const QString kId = QStringLiteral("ID");
// Prefixes of the width keys for colour modes 0 to 2; mode 1, step 3 is read from key "D3".
const char kModeLetters[colour_mode_limit] = {'S', 'D', 'T'};

// A name holding a NUL byte would not come back from the project file as it
// was saved (its text ends there), so the screen's type would change.
bool usable_name(const QString& name) { return !name.contains(QChar(0)); }

QString name_or(const QString& name, const QString& def) { return usable_name(name) ? name : def; }
}  // namespace

// Clamps the count read from the file so that loops over modes stay inside kModeLetters and the
// width tables; -1 gives 0.
int type_capabilities::offered_modes() const { return std::clamp(colour_mode_count, 0, colour_mode_limit); }

controller_description::controller_description() : path_(plat::programFile(QStringLiteral("led.ctl"))) {}
controller_description::controller_description(QString path) : path_(std::move(path)) {}

bool controller_description::exists() const { return QFileInfo(path_).isFile(); }

QStringList controller_description::type_names() const {
    const plat::IniFile ini(path_);
    const int count = ini.readInteger(kType, QStringLiteral("c"), 0);
    QStringList names;
    for (int i : ini.numberedKeys(kType, count)) {
        const QString name = ini.readString(kType, QString::number(i), QString());
        // The count only bounds the numbered keys read; empty names and names holding NUL are
        // skipped, so fewer names than the count may come back.
        if (!name.isEmpty() && usable_name(name)) names << name;
    }
    return names;
}

type_capabilities controller_description::capabilities(const QString& type_name) const {
    const plat::IniFile ini(path_);
    type_capabilities caps;
    caps.colour_mode_count = ini.readInteger(type_name, QStringLiteral("c"), 0);
    for (int m = 0; m < caps.offered_modes(); ++m)
        for (int i = 0; i < height_steps; ++i) {
            const int w = ini.readInteger(type_name, QLatin1Char(kModeLetters[m]) + QString::number(i), 0);
            // Missing or non-positive widths become 0, which marks that height step as not
            // offered.
            caps.widths[m][i] = w > 0 ? w : 0;
        }
    caps.link_mask = ini.readInteger(type_name, QStringLiteral("w"), 0);
    // When the type's section lacks these keys, the limits fall back to 6 programs and 3 regions.
    caps.max_programs = ini.readInteger(type_name, QStringLiteral("prg"), 6);
    caps.max_regions = ini.readInteger(type_name, QStringLiteral("p"), 3);
    caps.region_mask = ini.readInteger(type_name, QStringLiteral("t"), 0);
    return caps;
}

int controller_description::region_mask(const QString& type_name) const {
    return plat::IniFile(path_).readInteger(type_name, QStringLiteral("t"), 0);
}

QString controller_description::default_type() const {
    const QString def = QStringLiteral("KT-R5");
    // The fallback applies both when the key is absent and when the stored name holds a NUL.
    return name_or(plat::IniFile(path_).readString(kType, QStringLiteral("default"), def), def);
}

QString controller_description::default_module() const {
    const QString def = QStringLiteral(u"通用P10单红");
    return name_or(plat::IniFile(path_).readString(kType, QStringLiteral("default moudle"), def), def);
}

QString controller_description::type_name_for_id(int id, const QString& unknown) const {
    return name_or(plat::IniFile(path_).readString(kId, QString::number(id), unknown), unknown);
}

int controller_description::type_id_for_name(const QString& type_name, int def) const {
    return plat::IniFile(path_).readInteger(kId, type_name, def);
}

void apply_new_screen_defaults(const controller_description& file, control_card_struct& card) {
    // Without the file the card keeps its current values; 162 is used when the default type has no
    // ID entry.
    if (!file.exists()) return;
    card.Screen_Control = file.default_type();
    card.controller_id = file.type_id_for_name(card.Screen_Control, 162);
    card.Screen_Type = file.default_module();
    card.Screen_Da = 2;
    card.Screen_Oe = 2;
}

void apply_type_capabilities(const type_capabilities& caps, control_card_struct& card, screen_struct* screen) {
    // Clamped to 0..255 so that a large count in the file cannot wrap in the byte field.
    card.colour_mode_count = u8(std::clamp(caps.colour_mode_count, 0, 255));
    for (int m = 0; m < caps.offered_modes(); ++m)
        for (int i = 0; i < height_steps; ++i) {
            const int w = caps.widths[m][i];
            card.max_width_table[m][i] = w > 0 ? w : 0;
            // A step's height is its index times height_step_pixels, and only for steps that have
            // a width; step 0 gets height 0.
            card.max_height_table[m][i] = w > 0 ? height_step_pixels * i : 0;
        }
    if (screen) {
        screen->max_programs = caps.max_programs;
        screen->max_regions = caps.max_regions;
    }
}

int largest_width_for_height(const control_card_struct& card, int mode, int h) {
    if (mode < 0 || mode >= colour_mode_limit) return 0;
    // Scans steps upward and returns the width of the first one whose height reaches h; 0 when
    // none does.
    for (int i = 0; i < height_steps; ++i)
        if (card.max_height_table[mode][i] >= h && card.max_width_table[mode][i] > 0)
            return card.max_width_table[mode][i];
    return 0;
}

int largest_height(const control_card_struct& card, int mode) {
    if (mode < 0 || mode >= colour_mode_limit) return 0;
    int best = 0;
    // Unoffered steps hold 0, so a mode with no widths gives 0.
    for (int i = 0; i < height_steps; ++i) best = std::max(best, card.max_height_table[mode][i]);
    return best;
}

}  // namespace ledctl
