/*
 * Builds the texts of the screen setup window: link-mode and colour-mode names, a controller's
 * capability lines, the maximum label, the typed size and the summary rows. Texts come from the
 * language file when has_language_file is true and fall back to built-in Chinese otherwise.
 * link_mode_names also makes sure its four names differ, because they are shown side by side.
 */
#include "link/screen_setup.h"

#include "model/controller_description.h"
#include "model/services.h"

namespace screensetup {

namespace {
const QString kText = QStringLiteral("Text");

// Key and English are read as Latin-1 and the Chinese text as UTF-8.
QString translated(const QString& section, const char* key, const char* english, const char* chinese) {
    return language_text_or(section, QString::fromLatin1(key), QString::fromLatin1(english),
                            QString::fromUtf8(chinese));
}
}  // namespace

std::array<QString, link_mode_count> link_mode_names() {
    const std::array<QString, link_mode_count> builtin = {QStringLiteral("串口"), QStringLiteral("网络"),
                                                          QStringLiteral("GPRS"), QStringLiteral("USB")};
    std::array<QString, link_mode_count> names = builtin;
    // Only the first two names have translations; GPRS and USB keep their built-in names.
    if (has_language_file()) {
        names[0] = language_text(QStringLiteral("Setup"), QStringLiteral("Serial"), QStringLiteral("Serial"));
        names[1] = language_text(kText, QStringLiteral("Network"), QStringLiteral("Network"));
    }
    // A blank name, or one equal to an earlier name, reverts to its built-in. If names[0] were
    // translated to "GPRS", names[2] repeats it and reverts to "GPRS", which is still equal. The
    // second loop then makes it "GPRS (2)".
    for (int i = 0; i < link_mode_count; ++i) {
        bool repeated = false;
        for (int j = 0; j < i; ++j) repeated = repeated || names[j] == names[i];
        if (names[i].trimmed().isEmpty() || repeated) names[i] = builtin[i];
    }
    // A translation may have taken a later built-in name.
    for (int i = 0; i < link_mode_count; ++i)
        for (int j = 0; j < i; ++j)
            if (names[j] == names[i]) names[i] = builtin[i] + QStringLiteral(" (%1)").arg(i);
    return names;
}

std::array<QString, 3> colour_mode_names() {
    return {translated(kText, "SingleColor", "Single Color", "单色"),
            translated(kText, "TwoColors", "Two Colors", "双色"),
            translated(kText, "ThreeColors", "Three Colors", "三基色")};
}

// Order: the type name, heading 1, each offered colour mode followed by its size rows, heading 2,
// the link summary, the region count, and a note when no mode is offered.
QStringList capability_lines(const QString& type_name, const ledctl::type_capabilities& caps) {
    QStringList lines;
    lines << type_name;
    lines << translated(kText, "MaximumPixels", "1.Maximum Pixels", "1.带载面积");
    const auto colours = colour_mode_names();
    // The colour-mode lines are indented only when no language file is present.
    const QString indent = has_language_file() ? QString() : QStringLiteral("  ");
    // One row per nonzero width in mode m, with the height height_step_pixels * i; a zero width is
    // a size not offered.
    for (int m = 0; m < caps.offered_modes(); ++m) {
        lines << indent + colours[m];
        for (int i = 0; i < ledctl::height_steps; ++i)
            if (caps.widths[m][i] > 0)
                lines << QStringLiteral("  %1*%2").arg(QString::number(caps.widths[m][i]),
                                                       QString::number(ledctl::height_step_pixels * i));
    }
    lines << translated(kText, "CommunicationMode", "2.Communication Mode", "2.通信方式");
    const auto modes = link_mode_names();
    QString summary = QStringLiteral("  ");
    for (int i = 0; i < link_mode_count; ++i)
        if (caps.link_mask & link_mode_bits[i]) summary += modes[i] + QLatin1Char('/');
    lines << summary;
    if (has_language_file())
        lines << language_text(kText, QStringLiteral("MaximumRegions"), QStringLiteral("3.Maximum Regions")) +
                     QStringLiteral(" : %1").arg(caps.max_regions);
    else
        lines << QStringLiteral("3.支持窗口数 %1").arg(caps.max_regions);
    if (caps.offered_modes() == 0) lines << no_colour_mode_text();
    return lines;
}

QString no_colour_mode_text() {
    return translated(kText, "NoColorMode", "This controller offers no colour mode: parameters cannot be sent.",
                      "此控制器型号没有可用的颜色模式,无法发送屏参。");
}

QString maximum_text(int value) {
    if (!has_language_file()) return QStringLiteral("最大 %1").arg(value);
    return language_text(kText, QStringLiteral("Maximum"), QStringLiteral("Maximum")) +
           QStringLiteral("  %1").arg(value);
}

int typed_size(const QString& text) {
    bool ok = false;
    // Text that is not a number counts as 16 before rounding.
    const int n = text.trimmed().toInt(&ok);
    return round_to_8(ok ? n : 16);
}

QString summary_size_row(int width, int height, const QString& colour_text) {
    return QStringLiteral("%1*%2 , %3").arg(QString::number(width), QString::number(height), colour_text);
}

std::optional<QString> summary_link_row(int mode, const QString& port, const QString& baud, const QString& mode_name,
                                        const QString& address) {
    // Serial (0) shows port and baud, network and GPRS (1, 2) show mode name and address, and any
    // other mode has no row.
    switch (mode) {
    case 0:
        return QStringLiteral("%1 , 波特率 %2").arg(port, baud);
    case 1:
    case 2:
        return QStringLiteral("%1 , %2").arg(mode_name, address);
    default:
        return std::nullopt;
    }
}

}  // namespace screensetup
