/*
 * Lists, checks and sends scan configuration files. read_scan_head is the single check for both
 * paths. list_scan_files runs it on each matching file, takes the description from the head and
 * orders the files by order.ini. send_scan_file reads the head again when sending, splits it into
 * three block frames plus a play-control frame, and hands them to send_frames as one plan.
 */
#include "link/scan_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "link/frames.h"
#include "link/link_context.h"
#include "link/play_control.h"
#include "link/single_frame.h"
#include "model/message_text.h"
#include "model/projectfile/project_file.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/codepage.h"
#include "platform/file_names.h"
#include "platform/profile.h"
#include "render/play_bytes.h"

namespace scanfile {

QString scan_folder() { return plat::programFile(QStringLiteral("zx/")); }

scan_check read_scan_head(const QString& path, QByteArray* head) {
    const std::unique_ptr<QFile> f = plat::open_regular_qfile(path);
    if (!f) return scan_check::cannot_open;
    // Reads at most scan_size bytes; anything after them never counts.
    QByteArray bytes = f->read(scan_size);
    if (bytes.size() < scan_size) return scan_check::too_short;
    // On any failure *head is left untouched.
    if (render::xorOf(bytes, check_byte_at) != std::uint8_t(bytes.at(check_byte_at))) return scan_check::bad_check;
    if (head) *head = std::move(bytes);
    return scan_check::ok;
}

// The field is cut at its first zero, and then decoding is tried dropping 0 to 3 trailing bytes. A
// 64-byte field ending in a lone lead byte fails whole and decodes once 1 byte is dropped. If all
// four tries fail, the whole field is decoded lossily.
QString scan_description(const QByteArray& head) {
    QByteArray field = head.mid(description_at, description_bytes);
    const qsizetype zero = field.indexOf('\0');
    if (zero >= 0) field.truncate(zero);
    // A double-byte character cut by the field's end leaves a lone lead byte:
    // drop it rather than show a stray sign.
    QString text;
    // drop <= field.size() stops the tries early for short fields; an empty field is tried only
    // once.
    for (int drop = 0; drop < 4 && drop <= field.size(); ++drop)
        if (plat::fromSystem(field.left(field.size() - drop), &text)) return text;
    return plat::fromSystemLossy(field);
}

namespace {
struct found_file {
    QString name;
    QString description;
};

// The order file's names, in order, bounded by the keys it holds.
QStringList ordered_names(const QString& order_path) {
    const plat::IniFile ini(order_path);
    const QString section = QStringLiteral("Order");
    // counts defaults to 0. Keys whose value is missing read as "", which list_scan_files skips.
    const int count = ini.readInteger(section, QStringLiteral("counts"), 0);
    QStringList names;
    for (int n : ini.numberedKeys(section, count)) names << ini.readString(section, QString::number(n), QString());
    return names;
}
}  // namespace

void list_scan_files(const QString& folder, const QString& pattern, QStringList* file_names,
                     QStringList* descriptions) {
    // Both lists are cleared first, so a folder with no valid file leaves them empty.
    file_names->clear();
    descriptions->clear();
    QString base = folder;
    // The slash lets base + name form a path, whether or not the caller gave one.
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');

    QList<found_file> found;
    const QDir dir(base);
    // Hidden and system files match too, taken in the folder's own order.
    const QStringList entries = dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : entries) {
        QByteArray head;
        if (read_scan_head(base + name, &head) != scan_check::ok) continue;
        const QString description = scan_description(head);
        // A file whose description fails this test is dropped together with its name, so the two
        // lists stay parallel.
        if (!is_plain_file_name(description)) continue;
        found.append({name, description});
    }

    const QString order = base + QStringLiteral("order.ini");
    if (QFileInfo(order).isFile()) {
        for (const QString& wanted : ordered_names(order)) {
            if (wanted.isEmpty()) continue;
            // A match is removed from found once taken. A name repeated in order.ini therefore
            // finds nothing the second time, and each found file appears once.
            for (qsizetype i = 0; i < found.size(); ++i) {
                if (found[i].name.compare(wanted, Qt::CaseInsensitive) != 0) continue;
                *file_names << found[i].name;
                *descriptions << found[i].description;
                found.removeAt(i);
                break;
            }
        }
    }
    // Whatever order.ini did not name follows in folder order; without order.ini, this is every
    // file.
    for (const found_file& f : found) {
        *file_names << f.name;
        *descriptions << f.description;
    }
}

QString scan_file_for_type(const QString& screen_type) {
    // "A" gives "<program folder>zx/A.zx"; an empty or non-plain type gives "".
    if (screen_type.isEmpty() || !is_plain_file_name(screen_type)) return QString();
    return scan_folder() + screen_type + QStringLiteral(".zx");
}

QString scan_file_not_opened_text(const QString& path) {
    static constexpr message_text not_opened{"ScanFileNotOpened", "Cannot open the scan parameter file %1!",
                                             u"无法打开扫描参数配置文件 %1 !"};
    return language_text_or(not_opened).arg(path);
}

namespace {
constexpr message_text kScanFileChanged{
    "ScanFileChanged",
    "The scan parameter file %1 was changed (it is too short or its check is wrong) and was not sent!",
    u"扫描参数配置文件 %1 已被修改(长度不足或校验错误),未发送!"};

// stopped is checked first. A failure while opening becomes busy when the code is link_held and
// link_failed otherwise.
scan_send_result outcome(const single_frame_result& r) {
    if (r.stopped()) return scan_send_result::stopped;
    if (r.step == single_frame_result::opening)
        return r.code == link_held ? scan_send_result::busy : scan_send_result::link_failed;
    return r.sent() ? scan_send_result::sent : scan_send_result::send_failed;
}
}  // namespace

void send_scan_file(link_context& link, const QString& path, std::function<void(scan_send_result)> done) {
    // Captures done by reference, so it is used only in the synchronous refusals below.
    auto tell = [&done](scan_send_result r) {
        if (done) done(r);
    };
    QByteArray head;
    // The file is re-read here, not taken from the listing.
    switch (read_scan_head(path, &head)) {
    case scan_check::ok:
        break;
    case scan_check::cannot_open:
        message_box(scan_file_not_opened_text(path));
        return tell(scan_send_result::refused);
    case scan_check::too_short:
    case scan_check::bad_check:
        // The file changed since it was listed; a block of stale or made-up
        // bytes would set the module up wrongly.
        message_box(language_text_or(kScanFileChanged).arg(path));
        return tell(scan_send_result::refused);
    }

    frame_plan plan;
    // k = 0, 1, 2 take bytes 0..511, 512..1023 and 1024..1535, each sent with its own block number
    // in the command.
    for (int k = 0; k < scan_blocks; ++k)
        plan.frames << ledlink::make_frame(ledlink::cmd_write_scan_block(std::uint8_t(k)),
                                           head.mid(k * scan_block_size, scan_block_size));
    plan.frames << play_control_frame(play_next_program);
    // A single pause entry, so it falls after the first frame.
    plan.pause_after = {link.timing.after_scan_block_ms};
    plan.after_failure = failed_send::close_link;
    plan.tell_open_failure = true;
    plan.success = parameters_sent_text();
    send_frames(link, plan, [done](const single_frame_result& r) {
        if (done) done(outcome(r));
    });
}

}  // namespace scanfile
