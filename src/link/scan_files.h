#pragma once
// Scan configuration files (".zx" in the folder "zx" next to the program):
// opaque module settings that go to the controller as they are. Only the
// first 1536 bytes count: byte 9 holds the XOR of the other 1535, bytes 32..95
// a description in the system code page (up to a zero byte). A shorter file,
// or one whose check byte is wrong, is never listed and never sent.
//
// "order.ini" in the folder may put files first ([Order] "counts", "0"...);
// its count bounds nothing beyond the keys present. A file is re-read and
// re-checked when it is sent: one that changed since the listing is refused,
// never padded. A module type (`Screen_Type`) names a file only as a plain
// name inside the folder.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class link_context;

namespace scanfile {

constexpr int scan_size = 1536;
constexpr int scan_block_size = 512;
constexpr int scan_blocks = scan_size / scan_block_size;
constexpr int check_byte_at = 9;
constexpr int description_at = 32;
constexpr int description_bytes = 64;

// "<program folder>zx/".
QString scan_folder();

enum class scan_check { ok, cannot_open, too_short, bad_check };
// Reads the first 1536 bytes of a file into *head and checks them.
scan_check read_scan_head(const QString& path, QByteArray* head);
// "无法打开扫描参数配置文件 %s !" with the path.
QString scan_file_not_opened_text(const QString& path);
// The description of a checked head; a character cut by the 64-byte limit
// is dropped whole.
QString scan_description(const QByteArray& head);

// Fills the two parallel lists (file names as found, descriptions): first the
// files "order.ini" names, in its order (names compared without letter
// case), then the rest in the order the folder returns them. A description
// that is not a plain file name is not offered: it could not name its file.
void list_scan_files(const QString& folder, const QString& pattern, QStringList* file_names, QStringList* descriptions);

// The path of the scan file a module type names, or "" when the type is not
// a plain name.
QString scan_file_for_type(const QString& screen_type);

enum class scan_send_result { sent, refused, busy, link_failed, send_failed, stopped };

// Sends a scan file to the current screen's controller: three blocks of 512
// (a pause after the first), then play control 1, in one transfer. Says what
// went wrong itself, and "发送参数成功!" at the end; the link is closed on
// every way out after it opened. done runs once the transfer has ended, at
// once for a file refused or a link held.
void send_scan_file(link_context& link, const QString& path, std::function<void(scan_send_result)> done = {});

}  // namespace scanfile
