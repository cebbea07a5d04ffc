#pragma once
// Finding controllers: the identity record a controller returns (as a serial
// reply frame or as a UDP datagram), the search-list rows built from it, the
// discovery request, and the check of the installed program's description.
//
// Limits: nothing is read past the bytes received. A serial reply counts only
// as a whole frame of at least 193 bytes (186 data bytes) with a matching
// check byte; record fields beyond its data read as empty (zero). A datagram
// counts only with at least 198 bytes. Texts end at their first zero byte and
// never leave their field (name 64 bytes, 32 on a serial row; scan type 64;
// program type 11, version 16, date 32); control characters in them show as
// blanks. Numbers are big-endian.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace discovery {

constexpr std::uint16_t request_port = 50610;  // the controller listens here
constexpr std::uint16_t reply_port = 50611;    // the PC listens here
constexpr int record_size = 198;               // offsets 0..197 are read
constexpr int min_frame_size = 193;            // a serial reply needs more than 192 bytes
constexpr int min_data_length = min_frame_size - 7;
constexpr int request_size = 24;
constexpr int receive_buffer_size = 1024;
constexpr int max_rows = 256;  // a flood of answers stops adding rows here
constexpr int serial_name_limit = 32;
constexpr int network_name_limit = 64;

enum row_tag : int { serial_row = 0, network_row = 1 };

// Display text of a field of bytes received: up to its zero byte, never
// beyond the field or the bytes; control characters show as blanks.
QString field_text(const QByteArray& bytes, int at, int field);

// The fields of an identity record.
struct controller_identity {
    int type_id = 0;
    QString version;  // the four version characters joined by dots
    std::array<std::uint32_t, 3> serial_words{};
    QString name;
    int width = 0;
    int height = 0;
    int colour = 0;  // the raw bytes
    int oe = 0;
    int da = 0;
    QString scan_type;
};

// Reads the record that starts at offset; the caller has checked that
// record_size bytes are there. The name is cut to name_limit bytes.
controller_identity read_identity(const QByteArray& bytes, int offset, int name_limit);
// The record of the serial reply frame at start (found by
// find_identity_frame): its fields as far as the frame's data reaches, the
// rest empty; the name cut to a serial row's 32 bytes.
controller_identity read_identity_frame(const QByteArray& received, int start);

// "%X%X%X": upper-case hexadecimal without leading zeros.
QString serial_number_text(const std::array<std::uint32_t, 3>& words);

// Which of a column's three texts a reported byte selects: colour 1 -> 1,
// 2 -> 2, else 0; polarities 0 -> 0, 1 -> 1, else 2.
int colour_index(int byte);
int polarity_index(int byte);

// The texts the rows show for the link mode, colours and polarities.
struct display_texts {
    std::array<QString, 3> colours;  // one, two, three colours
    std::array<QString, 3> oe;       // low, high, default
    std::array<QString, 3> da;       // negative, positive, default
    QString network;
    QString serial;
};
// Without a language file: "单色"/"双色"/"三基色", "低有效"/"高有效"/"默认",
// "负极性"/"正极性"/"默认", "网络", "串口".
display_texts built_in_texts();

// One row of the search list: the caption (column 0), columns 1..11 and the
// channel it came from. The reported colour and polarities are kept as
// indexes, so that adopting a row stores them whatever texts are shown.
struct search_row {
    QString caption;
    QStringList columns;  // columns 1..11
    int tag = serial_row;
    int colour = 0;
    int oe = 2;
    int da = 2;

    // Column c, 0..11 (empty outside).
    QString column(int c) const;
};

// The type name a reported id stands for; empty when the id is not listed.
using type_name_lookup = std::function<QString(int id)>;

// where: the port name (serial) or the sender's address (network). An id the
// lookup does not know shows "未知" on a serial row and "UNKNOW" on a network
// row.
search_row make_row(const controller_identity& id, row_tag tag, const QString& type_name, const QString& where,
                    const display_texts& texts);

// The row of a datagram from the address; none when it is shorter than a
// record.
std::optional<search_row> network_row_from(const QByteArray& datagram, const QString& sender,
                                           const type_name_lookup& types, const display_texts& texts);

// The serial reply: the first position of a 55 AA whose whole frame, with at
// least min_data_length data bytes, lies within the bytes received.
std::optional<int> find_identity_frame(const QByteArray& received);
// The XOR of the frame's data bytes equals its check byte.
bool frame_check_ok(const QByteArray& received, int start);

// The request: "search." and a zero byte, then the PC's address as dotted
// text; 24 bytes in all.
QByteArray make_discovery_request(const QString& pc_address);
// The address cut after its third dot, with "255" appended; empty when the
// text has fewer than three dots.
QString discovery_broadcast_text(const QString& pc_address);

// The lines the program read-back shows for count received bytes:
// "len:%d" and "Read Error!" up to 128 bytes, "Pos error!" without room for a
// 135-byte reply behind a 55 AA, "Check error!", else the type, version and
// date lines.
constexpr int program_info_min = 129;
constexpr int program_info_frame = 135;
QStringList program_info_lines(const QByteArray& buffer, int count);

}  // namespace discovery
