/*
 * Reads the language list into menu entries, compares and shows captions by their '&' marks, and
 * holds the fixed tables of translatable menu and tool-button captions. read_language_list yields
 * the entries that find_language later searches by caption without '&'. Each table row gives the
 * key in the language file, its English fallback, the control's object name and the design
 * caption. Both tables are function-local statics, built once on the first call and kept for the
 * program's life.
 */
#include "language.h"

#include <QFileInfo>

#include <algorithm>

#include "platform/profile.h"

namespace ws {

// programFolder is joined with no separator added, so it must end with one. The entries come out
// in ascending section number, each number at most once.
QList<language_entry> read_language_list(const QString& programFolder) {
    QList<language_entry> out;
    const QString listPath = programFolder + QStringLiteral("lang/language.ini");
    if (!QFileInfo::exists(listPath)) return out;
    plat::IniFile list(listPath);
    // A missing "counts" reads as 0, so no section qualifies and the list stays empty.
    const int counts = list.readInteger(QStringLiteral("language"), QStringLiteral("counts"), 0);
    // Only the numbered sections the file has can give an entry: a huge
    // "counts" must not loop through numbers that are not there.
    QList<int> numbers;
    for (const QString& section : list.readSections()) {
        bool isNumber = false;
        const int i = section.toInt(&isNumber);
        // Comparing back to QString::number keeps only plain spellings. "01" and "+1" parse as 1
        // but fail the test, so each number has one section. Example: counts 3 with sections "1",
        // "3", "7" and "02" gives the numbers 1 and 3.
        if (isNumber && i >= 1 && i <= counts && section == QString::number(i)) numbers << i;
    }
    // Sorting puts the menu in section-number order; the unique step drops a number that occurs
    // twice.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (const int i : std::as_const(numbers)) {
        const QString section = QString::number(i);
        const QString name = list.readString(section, QStringLiteral("name"), QStringLiteral("null"));
        const QString file = list.readString(section, QStringLiteral("file"), QStringLiteral("null"));
        // A file name from the list stays inside "lang".
        if (file.contains('/') || file.contains('\\') || file == QLatin1String("..")) continue;
        const QString path = programFolder + QStringLiteral("lang/") + file;
        // A missing name reads as "null" and is skipped. The path must be a regular file, so a
        // directory is skipped as well.
        if (name == QLatin1String("null") || !QFileInfo(path).isFile()) continue;
        out.append({name, path});
    }
    return out;
}

// Example: "&File" gives "File", and "a&&b" gives "ab".
QString strip_ampersands(const QString& text) {
    QString s = text;
    s.remove('&');
    return s;
}

// Example: "旋转90度预览& " gives "旋转90度预览 ", because the '&' before the blank is dropped. "Suspend&"
// keeps its last '&', since the null QChar after it is no space. In "A&&B", the pair is copied and
// both are stepped over, so the second '&' is never tested against the "B".
QString shown_caption(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        const QChar next = i + 1 < caption.size() ? caption[i + 1] : QChar();
        if (c == u'&' && next == u'&') {
            out += QStringLiteral("&&");
            ++i;
        } else if (!(c == u'&' && next.isSpace())) {
            out += c;
        }
    }
    return out;
}

int find_language(const QList<language_entry>& entries, const QString& stored) {
    // "null" is also the default name that read_language_list skips, so a stored "null" means no
    // language was chosen.
    if (stored == QLatin1String("null")) return -1;
    const QString want = strip_ampersands(stored);
    // The first equal caption wins when two entries share one.
    for (int i = 0; i < entries.size(); ++i)
        if (strip_ampersands(entries[i].caption) == want) return i;
    return -1;
}

const QList<caption_row>& menu_caption_table() {
    // Many English captions and every design caption end in '&'. They pass through shown_caption
    // when applied to the menus.
    static const QList<caption_row> rows = {
        {"File", "File", "N1", "文件&"},
        {"New", "New", "N7", "新建节目文件&"},
        {"Open", "Open", "N8", "打开节目文件&"},
        {"SaveAs", "SaveAs", "N9", "节目文件另存&"},
        {"Exit", "Exit", "N4", "退出&"},
        {"Setup", "Setup", "N2", "设置&"},
        {"SetScreenParameters", "Set Screen Parameters", "N6", "设置屏参&"},
        {"SearchScreen", "Search Screen", "N16", "查找显示屏&"},
        {"AdjustScreenBrightness", "Adjust Screen Brightness", "N12", "亮度调整&"},
        {"CorrectTime", "Correct Time", "N14", "校正时间&"},
        {"ScreenControls", "Screen Controls", "N19", "播放控制&"},
        {"Suspend", "Suspend&", "N21", "暂停播放&"},
        {"Resume", "Resume&", "N23", "继续播放&"},
        {"Next", "Next Program&", "N22", "下一节目&"},
        {"EnterTest", "Enter Test&", "N24", "进入自测&"},
        {"ExitTest", "Exit Test&", "N25", "退出自测&"},
        {"TurnOn", "Turn On&", "N28", "开屏&"},
        {"TurnOff", "Turn Off&", "N29", "关屏&"},
        {"Reset", "Reset&", "N26", "复位控制器&"},
        {"TimerForSwitch", "Timer for switch&", "N45", "定时开关屏&"},
        {"FirmwareMaintenance", "Firmware maintenance&", "N52", "控制器程序维护&"},
        {"Edit", "Edit", "N31", "编辑&"},
        {"AddPorgram", "Add porgram&", "N32", "添加节目&"},
        {"AddSubtitleRegion", "Add subtitle region&", "N34", "添加字幕区域&"},
        {"AddImage/TxtRegion", "Add Image/Txt region&", "N35", "添加图文区域&"},
        {"AddTimeRegion", "Add time region&", "N36", "添加时间区域&"},
        {"AddDialRegion", "Add dial region&", "N37", "添加表盘区域&"},
        {"AddTimerRegion", "Add timer region&", "N38", "添加计时区域&"},
        {"AddSensorRegion", "Add sensor region&", "N39", "添加传感器区域&"},
        {"AddMultiFunctionRegion", "Add multi-function region&", "N40", "添加万能区域&"},
        {"AddDyZKRegion", "Add dynamic ZK region&", "N46", "添加动态字库区域&"},
        {"AddDyDrawRegion", "Add dynamic draw region&", "N47", "添加动态绘图区域&"},
        {"AddWeatherRegion", "Add weateher region&", "N48", "添加天气区域&"},
        {"DelProgram/Region", "Del program/region&", "N42", "删除&"},
        {"View", "View&", "N17", "视图&"},
        {"LargeIcons", "Large Icons&", "N43", "大图标&"},
        {"SmallIcons", "Small Icons&", "N44", "小图标&"},
        {"Language", "Language", "N15", "语言&"},
        {"Help", "Help", "N3", "帮助&"},
        {"About", "About", "N11", "关于&"},
        {"R0Preview", "Preview", "N5", "正常预览&"},
        {"R90Preview", "Rotate 90° preview", "N901", "旋转90度预览& "},
        {"R180Preview", "Rotate 180° preview", "N1801", "旋转180度预览& "},
        {"R270Preview", "Rotate 270° preview", "N2701", "旋转270度预览& "},
    };
    // The reference is to a static, so a caller may keep it.
    return rows;
}

const QList<caption_row>& button_caption_table() {
    // In every row the key equals the English text, so a language file must use the keys as
    // spelled here, "Serach" included.
    static const QList<caption_row> rows = {
        {"New", "New", "btn_new", "新建"},
        {"Open", "Open", "btn_open", "打开"},
        {"SaveAs", "SaveAs", "btn_save_as", "另存"},
        {"Program", "Program", "btn_program", "节目"},
        {"Subtitle", "Subtitle", "btn_single", "字幕"},
        {"Image/Txt", "Image/Txt", "btn_image", "图文"},
        {"Time", "Time", "btn_clock", "时间"},
        {"Dial", "Dial", "btn_dial", "表盘"},
        {"Timer", "Timer", "btn_timer", "计时"},
        {"Delete", "Delete", "btn_delete", "删除"},
        {"Serach", "Serach", "btn_search", "搜索"},
        {"Brightness", "Brightness", "btn_light", "调亮"},
        {"Preview", "Preview", "btn_preview", "预览"},
        {"Stop", "Stop", "btn_stop", "停止"},
        {"Send", "Send", "btn_send", "发送"},
        {"USB", "USB", "btn_usb", "USB"},
    };
    return rows;
}

}  // namespace ws
