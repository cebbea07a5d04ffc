#pragma once
// The rules of the screen-parameter dialog apart from its widgets: the texts
// it shows (in the applied language or Chinese), the size rules and the
// screen summary rows it hands to the attribute panel.
//
// Sizes are pixels; the dialog stores multiples of 8, rounded toward zero.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace ledctl {
struct type_capabilities;
}

namespace screensetup {

// Link modes in their numbering: 0 serial, 1 network, 2 GPRS, 3 USB.
constexpr int link_mode_count = 4;
constexpr int link_mode_bits[link_mode_count] = {1, 2, 4, 8};

// The four link-mode names: the language file's where one is applied, else
// "串口", "网络", "GPRS", "USB". Never empty and never two alike (a
// translated name that is empty or repeats an earlier one falls back to the
// built-in one), since the dialog finds a mode by its name.
std::array<QString, link_mode_count> link_mode_names();

// The colour-mode names ("单色", "双色", "三基色" or the language's).
std::array<QString, 3> colour_mode_names();

// The lines of the capability summary `redt_info` for a type.
QStringList capability_lines(const QString& type_name, const ledctl::type_capabilities& caps);
// The line saying why nothing can be sent for a type without colour modes.
QString no_colour_mode_text();

// "最大 %d" (or "Maximum  %d").
QString maximum_text(int value);

// Rounds toward zero to a multiple of 8.
constexpr int round_to_8(int v) { return v - v % 8; }
// What leaving a size edit makes of its text: the number rounded to a
// multiple of 8, 16 when the text is not a number.
int typed_size(const QString& text);

// Rows 1 and 2 of the screen summary.
QString summary_size_row(int width, int height, const QString& colour_text);
// By link mode: serial "%s , 波特率 %s" (port, baud rate); network and GPRS
// "%s , %s" (mode name, address); none for USB (the row keeps its text).
std::optional<QString> summary_link_row(int mode, const QString& port, const QString& baud, const QString& mode_name,
                                        const QString& address);

}  // namespace screensetup
