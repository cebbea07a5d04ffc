/*
 * Builds the texts of the effect, speed and border-action lists the pages copy into their combos,
 * and maps between effect list positions and stored values. Each text comes from the language
 * file's section and key when a file is loaded, from the English fallback when that key is
 * missing, and from the built-in Chinese text when no file is loaded. The festival defaults are
 * one static list made on first call.
 */
#include "attribute_lists.h"

#include "model/Struct.h"
#include "model/services.h"

namespace attr {

namespace {

// Keys of the "Method" section for items 0 to 30 and the last item; item 31
// has a key per list.
const char* const kEffectKeys[31] = {
    "Random",
    "Direct",
    "MoveLeft",
    "MoveRight",
    "MoveUp",
    "MoveDown",
    "CurtainLeft",
    "CurtainRight",
    "CurtainUp",
    "CurtainDown",
    "CurtainLeftTop",
    "CurtainLeftBottom",
    "CurtainRightTop",
    "CurtainRightBottom",
    "CurtainLeftRightToCenter",
    "CurtainCenterToLeftRight",
    "CurtainTopBottomToCenter",
    "CurtainCenterToTopBottom",
    "CrossCurtainLeftAndRight",
    "CrossCurtainUpAndDown",
    "VerticalBlinds",
    "HorizontalBlinds",
    "CurtainBorderToCenter",
    "CurtainCenterToBorder",
    "CurtainCenterToCorners",
    "CurtainCornersToCenter",
    "CircleShapedOpen",
    "SemiCircleShapedOpen",
    "LeftLaser",
    "RightLaser",
    "Snowing",
};

// The language file's text (english where the key is missing), or the
// built-in Chinese one without a file.
QString text_or(const LanguageFile* lang, const char* section, const char* key, const QString& english,
                const QString& own) {
    return language_text_or(lang, QLatin1String(section), QLatin1String(key), english, own);
}

}  // namespace

// Examples: item 1 gives 0, item 31 gives 30, item 32 gives 31; items 0, -1 and 33 give
// EFFECT_RANDOM. effect_item_of_value reverses this, so value 30 gives item 31.
int effect_value_of_item(int item) {
    if (item <= 0 || item >= kEffectItems) return EFFECT_RANDOM;
    return item - 1;
}

int effect_item_of_value(int value) { return value == EFFECT_RANDOM ? 0 : value + 1; }

QStringList effect_items(effect_list which, const LanguageFile* lang) {
    // The effect table is filled on first use, before effect_name(i - 1) supplies the Chinese
    // names for items 1 to 30.
    if (tj_name.group_count == 0) fill_tj_name();
    QStringList texts;
    texts.reserve(kEffectItems);
    // Indexes 0 to 30 give 31 texts: item 0 is random and items 1 to 30 are effects 0 to 29. The
    // list-specific continuous item and the static item make 33, kEffectItems.
    for (int i = 0; i <= 30; ++i) {
        const QString chinese = i == 0 ? QStringLiteral(u"随机") : effect_name(i - 1);
        texts << text_or(lang, "Method", kEffectKeys[i], QLatin1String(kEffectKeys[i]), chinese);
    }
    if (which == effect_list::page)
        texts << text_or(lang, "Method", "ContinuousMoveUp", QStringLiteral("ContinuousMoveUp"),
                         QStringLiteral(u"连续上移"));
    else
        texts << text_or(lang, "Method", "ContinuousMoveLeft", QStringLiteral("ContinuousMoveLeft"),
                         QStringLiteral(u"连续左移"));
    texts << text_or(lang, "Method", "Static", QStringLiteral("Static"), QStringLiteral(u"静止显示"));
    QStringList items;
    items.reserve(kEffectItems);
    // Text i is shown as number i + 1 before a dot, so the random text becomes item "1." and
    // static becomes "33.".
    for (int i = 0; i < texts.size(); ++i) items << QStringLiteral("%1.%2").arg(QString::number(i + 1), texts[i]);
    return items;
}

// A count of 0 or less gives an empty list. A count of 1 gives one item with only the fastest
// mark. The slowest mark is always read under key "16", whatever the count.
QStringList speed_items(int count, const LanguageFile* lang) {
    QStringList items;
    items.reserve(count);
    for (int i = 1; i <= count; ++i) items << QString::number(i);
    if (count <= 0) return items;
    items.first() += text_or(lang, "Speed", "1", QStringLiteral("(Fastest)"), QStringLiteral(u"(最快)"));
    if (count > 1) items.last() += text_or(lang, "Speed", "16", QStringLiteral("(Slowest)"), QStringLiteral(u"(最慢)"));
    return items;
}

QStringList border_action_items(const LanguageFile* lang) {
    return {text_or(lang, "Method", "Static", QStringLiteral("Static"), QStringLiteral(u"静止")),
            text_or(lang, "Method", "ClockwiseRotation", QStringLiteral("Clockwise Rotation"),
                    QStringLiteral(u"顺时针转动")),
            text_or(lang, "Method", "AnticlockwiseRotation", QStringLiteral("Anticlockwise Rotation"),
                    QStringLiteral(u"逆时针转动"))};
}

const QStringList& default_festivals() {
    // Built once on the first call; every caller shares this one list by reference.
    static const QStringList lines = {
        QStringLiteral(u"1|?|0x0101|?|春节"),   QStringLiteral(u"1|?|0x010F|?|元宵节"),
        QStringLiteral(u"1|?|0x0505|?|端午节"), QStringLiteral(u"1|?|0x0707|?|七夕"),
        QStringLiteral(u"1|?|0x080F|?|中秋节"), QStringLiteral(u"1|?|0x0909|?|重阳节"),
        QStringLiteral(u"1|?|0x0C08|?|腊八节"), QStringLiteral(u"0|?|0x0101|?|元旦"),
        QStringLiteral(u"0|?|0x020E|?|情人节"), QStringLiteral(u"0|?|0x0308|?|妇女节"),
        QStringLiteral(u"0|?|0x0401|?|愚人节"), QStringLiteral(u"0|?|0x0601|?|儿童节"),
        QStringLiteral(u"0|?|0x090A|?|教师节"), QStringLiteral(u"0|?|0x0A01|?|国庆节"),
        QStringLiteral(u"0|?|0x0C19|?|圣诞节"),
    };
    return lines;
}

}  // namespace attr
