#pragma once
// Controller program files (".app") and the frames that carry them and the
// font files to a controller.
//
// A program file starts with a 2048-byte header: byte 9 holds the XOR of
// every other byte of the whole file, byte 20 the controller-type code,
// 21..31 the type name, 32..47 the version, 48..79 the date (texts end at
// their first zero byte); bytes 256..1534 are the tables the scrambled update
// reads. The body follows from byte 2048. A file is accepted only whole: at
// least the header, its check byte right, its type the expected one, and a
// body whose last block number still fits the 16 bits of the frame (scrambled
// blocks of 1024 bytes, flash blocks of 512). The external-flash update takes
// a file with another type or a wrong check byte too; its size limits hold.
//
// A program file is never held whole for an update: its size is checked
// against the largest file an update can carry before anything is read, and
// it is read in blocks, for the checks and again as an update sends it,
// through one descriptor (sent_file.h).
//
// Scrambling of body block n (len bytes, d): with the running index j of
// the update (0 at its start),
//   k = H[512 + j]; d[i] ^= H[768 + k + i] for i < min(len, 512); j = j + 1
//   when len > 512: k = H[512 + j]; d[i] ^= H[256 + k + i] for i >= 512; j = j + 1
//   every byte ^= T[256 + T[0] + n mod 512]
// (j modulo 256, T the 1024-byte mask table of that update, values 0..254).
// A body whose size is a multiple of the block size ends with an empty block.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace firmware {

class sent_file;

constexpr int header_size = 2048;
constexpr int check_byte_at = 9;
constexpr int type_code_at = 20;
constexpr int mask_table_size = 1024;
constexpr int scrambled_block_size = 1024;
constexpr int flash_block_size = 512;
constexpr int font_block_size = 512;
constexpr int end_header_bytes = 256;  // sent at the end of the scrambled update
constexpr int max_block_number = 0xFFFF;
// Files whose byte 9 can hold a check byte at all.
constexpr int min_checked_size = check_byte_at + 1;

enum class update_kind { scrambled, flash };

// The block size of an update and the largest body it can carry: the last
// block (short or empty) must still have a number of its own.
constexpr int block_size(update_kind kind) {
    return kind == update_kind::scrambled ? scrambled_block_size : flash_block_size;
}
constexpr qint64 max_body_size(update_kind kind) { return qint64(block_size(kind)) * (max_block_number + 1) - 1; }
// The largest program file any update (or a controller reading it from a
// USB set) can take.
constexpr qint64 max_program_file_size = header_size + max_body_size(update_kind::scrambled);

// The whole file (font, bundle or any copied file); false when it is no
// regular file (plat::read_whole_file) or cannot be read to its end.
bool read_whole_file(const QString& path, QByteArray* bytes);

// changed: the file no longer holds what was chosen.
enum class program_check { ok, unreadable, too_short, too_large, bad_check, type_mismatch, changed };

// What the checks read of a program file: its size, its header (the first
// header_size bytes, fewer in a shorter file), the XOR of every byte but the
// one at offset 9, the SHA-256 digest of every byte, and the identity
// (file_identity.h) of the file read, empty for bytes in memory.
struct program_summary {
    qint64 size = 0;
    QByteArray header;
    std::uint8_t xor_rest = 0;
    QByteArray digest;
    QString identity;
};
program_summary summarize(const QByteArray& file);
// The XOR of the bytes, the one at file offset 9 left out; `from` is the
// offset of the first of them in the file.
std::uint8_t xor_without_check_byte(QByteArrayView bytes, qint64 from);
// The same read from a file in blocks: ok; unreadable when it is no regular
// file, cannot be opened or cannot be read to its end; too_large, with
// nothing read, above max_program_file_size. *refusal (when given) names the
// file and the reason of any other result: "<file>: <reason>".
program_check summarize_file(const QString& path, program_summary* summary, QString* refusal = nullptr);
// The same, the file kept open in f for its send (sent_file.h).
program_check open_program(sent_file& f, const QString& path, QString* refusal = nullptr);
// The whole file of a USB set, read once (never above
// max_program_file_size); *refusal as above.
program_check read_program_file(const QString& path, QByteArray* bytes, QString* refusal = nullptr);

// XOR of every byte but the one at offset 9 equals that byte; false for a
// file too short to hold it.
bool check_byte_ok(const program_summary& summary);

struct program_description {
    program_check result = program_check::unreadable;
    int type_code = 0;
    QString type_name;
    QString version;
    QString date;
    // Of a file named by its path and refused for anything but its type:
    // "<file>: <reason>" in the windows' language (its size and the limit,
    // an empty file, its check byte and what the other bytes give).
    QString refusal;
};

// Any controller type (a USB set does not know the controller's).
constexpr int any_type = -1;

// Checks a program file for an update of that kind and the expected
// controller-type code (taken as one byte). The type and texts are read
// whenever the header is whole. With its path, a refusal names the file.
program_description check_program(const program_summary& summary, int expected_type, update_kind kind,
                                  const QString& path = QString());
program_description check_program(const QByteArray& file, int expected_type, update_kind kind);
// The file at path, read in blocks; *summary (when given) gets what was read.
program_description check_program_file(const QString& path, int expected_type, update_kind kind,
                                       program_summary* summary = nullptr);
// "<file>: <reason>" of a file that no longer holds what was chosen.
QString changed_since_chosen_text(const QString& path);

// Whether the update of that kind sends a file so checked: the scrambled
// update only an accepted one; the external-flash update also one with
// another type or a wrong check byte.
bool update_takes(const program_description& d, update_kind kind);
// The lines of the file's description box: "Controller type : %s" and then
// "Controller type unmatch !!!", or "Ver : %s" and "Date/Time : %s"; a file
// refused before its type is read gives "File Type Error!" (wrong check
// byte) or "File size error!" (no whole header, or too many blocks) and its
// refusal; an unreadable or changed file none.
QStringList description_lines(const program_description& d);
// The box of a file the update does not take: "Error!" and the refusal for
// an unreadable or changed file, else the description's lines.
QString refusal_box_text(const program_description& d);
// "Error!" over "<file>: <reason>", as the dialogs say that a file they were
// given cannot be read.
QString error_box_text(const QString& refusal);
// "File size error!" in the windows' language.
QString file_size_error_text();

// A fresh mask table: 1024 values from 0 to 254 drawn from random (any
// number; taken modulo 255).
QByteArray make_mask_table(const std::function<std::uint32_t()>& random);
QByteArray random_mask_table();

// Scrambles block n in place; j is the running index of the update.
void scramble_block(QByteArray& block, int n, const QByteArray& header, const QByteArray& table, int& j);

// Font blocks of 512 bytes; an empty file gives none.
int font_block_count(qint64 size);

// The 512 data bytes of the external-flash announcement: the text, its zero
// byte, zeros after it.
QByteArray flash_announcement();

}  // namespace firmware
