/*
 * Builds and writes the update set a controller reads from a removable drive. plan_update_set runs
 * every check and reads every source into an update_plan, which holds the ordered lines of the
 * line file and the named byte blocks to write. Nothing touches the drive until write_update_set
 * takes that plan. It checks that the drive is mounted and writable and measures the plan with
 * space_needed against the free space. Then it removes the old line file, writes every file
 * through one opened set_folder with the line file last, reads all of them back, syncs, and looks
 * at the drive again. A failing step ends in a message and a false return.
 */
#include "link/usb_update.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>

#include "link/firmware_file.h"
#include "link/frames.h"
#include "link/link_transport.h"
#include "link/program_transfer.h"
#include "link/scan_files.h"
#include "link/screen_params.h"
#include "link/set_folder.h"
#include "link/timer_switch.h"
#include "model/Struct.h"
#include "model/message_text.h"
#include "model/services.h"
#include "platform/file_failure.h"
#include "render/play_bytes.h"
#include "render/render_messages.h"

namespace usbset {

namespace {

// The line file's name: plan paths join it to the folder, the set's first removal targets it, and
// it is appended after the plan's other files.
const QString update_name = QStringLiteral("update.txt");

// Each message_text goes through language_text_or, which picks the text to show; the caller fills
// %1 with arg.
constexpr message_text kScanNameInvalid{"ScanNameInvalid", "The scan parameters [ %1 ] are no valid file name!",
                                        u"扫描参数 [ %1 ] 不是有效的文件名!"};
constexpr message_text kScanFileDamaged{"ScanFileDamaged",
                                        "The scan parameter file %1 is too short or its check is wrong!",
                                        u"扫描参数配置文件 %1 长度不足或校验错误!"};
constexpr message_text kNoUsbDevice{"NoUsbDevice",
                                    "No USB device was found: please plug one in, refresh and choose it!",
                                    u"未找到USB设备,请插入后刷新并选择!"};
constexpr message_text kProgramFileMissing{"ProgramFileMissing", "The program file does not exist!",
                                           u"程序文件不存在!"};
constexpr message_text kCopyDiffers{"CopyDiffers", "The copy differs from what was written: %1", u"校验失败: %1"};
constexpr message_text kDriveGone{"UsbDeviceGone",
                                  "The USB device %1 is no longer there (removed or not mounted): nothing was written!",
                                  u"USB设备 %1 已不在(已拔出或未挂载),未写入任何文件!"};
constexpr message_text kDriveReadOnly{"UsbDeviceReadOnly",
                                      "The USB device %1 cannot be written (read-only): nothing was written!",
                                      u"USB设备 %1 无法写入(只读),未写入任何文件!"};
constexpr message_text kDriveLeft{
    "UsbDeviceLeftDuringSave",
    "The USB device %1 was removed while the files were written: the set on it may not be complete!",
    u"USB设备 %1 在写入过程中被移除,其上的文件可能不完整!"};

// Shows the message and returns false, so a check can refuse and leave in one statement.
bool refuse(const QString& message) {
    message_box(message);
    return false;
}

// "switch<i>=<on>,<off>" for an active slot of a screen that switches by
// time, else "switch<i>=off"; false when an active slot cannot be written.
bool timer_lines(const control_card_struct& card, QStringList* lines) {
    // Slots are handled in order 0 to 2, and each adds one line: a slot not in use, or every slot
    // while timer switching is not on, still gets its switch<i>=off line.
    for (int i = 0; i < 3; ++i) {
        const timer_switch_slot& s = card.timer_slots[i];
        if (card.timer_switch_on != 1 || s.marker != TIMER_SLOT_IN_USE) {
            *lines << QStringLiteral("switch%1=off").arg(i);
            continue;
        }
        // Both minutes must be below minutes_per_day, and on must not come after off; equal
        // minutes pass. The default slot 2 of a new screen, 600 and 960, gives switch2=600,960.
        if (s.on_minute >= minutes_per_day || s.off_minute >= minutes_per_day)
            return refuse(timer_slot_fault{timer_slot_fault::minute_out_of_range, i}.message());
        if (s.on_minute > s.off_minute) return refuse(timer_slot_fault{timer_slot_fault::inverted, i}.message());
        *lines << QStringLiteral("switch%1=%2,%3")
                      .arg(QString::number(i), QString::number(s.on_minute), QString::number(s.off_minute));
    }
    return true;
}

// Finds the scan file for the card's Screen_Type, checks its head, then reads it whole into bytes;
// an empty path means the type names no usable file.
bool scan_copy(const control_card_struct& card, QByteArray* bytes) {
    const QString path = scanfile::scan_file_for_type(card.Screen_Type);
    if (path.isEmpty()) return refuse(language_text_or(kScanNameInvalid).arg(card.Screen_Type));
    // Only the verdict of read_scan_head is used here; a short file and a bad check share one
    // message.
    switch (scanfile::read_scan_head(path, nullptr)) {
    case scanfile::scan_check::ok:
        break;
    case scanfile::scan_check::cannot_open:
        return refuse(scanfile::scan_file_not_opened_text(path));
    case scanfile::scan_check::too_short:
    case scanfile::scan_check::bad_check:
        return refuse(language_text_or(kScanFileDamaged).arg(path));
    }
    // The head check and the full read open the file separately, so a failure on the second read
    // still gets the cannot-open message.
    if (!firmware::read_whole_file(path, bytes)) return refuse(scanfile::scan_file_not_opened_text(path));
    return true;
}

bool program_line(const update_request& r, QStringList* lines, QList<set_file>* files) {
    // With clear set the line starts with 0: ticked rows 0 and 2 give program=0,1,3, and without
    // clear program=1,3, with each entry keeping its trailing comma.
    QString line = r.clear ? QStringLiteral("program=0,") : QStringLiteral("program=");
    for (int row : r.ticked_rows) {
        const QString path = bundle_path(r.work_folder, row);
        QByteArray bytes;
        if (!firmware::read_whole_file(path, &bytes)) return refuse(render::cannot_open_message(path));
        // Rows are read in ticked order, and the first unreadable or oversized bundle refuses the
        // whole request.
        if (bytes.size() > ledlink::max_bundle_size) return refuse(ledlink::text_bundle_too_large());
        // Rows count from 0 in the request and from 1 on the drive: row 0 becomes the entry 1, and
        // the file prg1.prz.
        line += QStringLiteral("%1,").arg(row + 1);
        files->append({QStringLiteral("prg%1.prz").arg(row + 1), bytes});
    }
    *lines << line;
    return true;
}

// The box of a program file a set does not take, naming it; empty for one
// it takes.
QString program_refusal(const QByteArray& bytes, const QString& path) {
    // The summary of the bytes is checked as a scrambled update for any controller type; any
    // result other than ok turns into the refusal box text.
    const firmware::program_description d =
        firmware::check_program(firmware::summarize(bytes), firmware::any_type, firmware::update_kind::scrambled, path);
    return d.result == firmware::program_check::ok ? QString() : firmware::refusal_box_text(d);
}

// The program file read whole; false after the box, which names it: its
// size and the limit under "File size error!", or its reason under
// `when_missing` for a name that leads to nothing (a broken link too), else
// under "Error!".
bool read_program(const QString& path, QByteArray* bytes, const QString& when_missing = QString()) {
    // read_program_file fills refusal with the reason. too_large gets the size heading. Other
    // failures get the caller's missing-file heading when one was given and nothing exists at the
    // path; otherwise they get the error box.
    QString refusal;
    switch (firmware::read_program_file(path, bytes, &refusal)) {
    case firmware::program_check::ok:
        return true;
    case firmware::program_check::too_large:
        return refuse(firmware::file_size_error_text() + QLatin1Char('\n') + refusal);
    default:
        if (!when_missing.isEmpty() && !QFileInfo::exists(path))
            return refuse(when_missing + QLatin1Char('\n') + refusal);
        return refuse(firmware::error_box_text(refusal));
    }
}

// The chosen program, which the file must still hold.
bool firmware_copy(const chosen_program& chosen) {
    const QString& path = chosen.path;
    const QString missing = language_text_or(kProgramFileMissing);
    // An empty path means nothing was chosen and gets the missing-file message.
    if (path.isEmpty()) return refuse(missing);
    // Only the bytes tell: a file rewritten at once keeps its times.
    QByteArray now;
    if (!read_program(path, &now, missing)) return false;
    // The bytes chosen were checked when they were chosen.
    if (now != chosen.bytes) return refuse(firmware::error_box_text(firmware::changed_since_chosen_text(path)));
    return true;
}

// Rounds up to whole blocks: 5000 bytes in 4096-byte blocks take 8192, and 0 bytes take 0.
qint64 in_blocks(qint64 bytes, qint64 block) { return (bytes + block - 1) / block * block; }

// What a file at the path takes on the drive now; nothing when it is absent.
qint64 taken_by(const QString& path, qint64 block) {
    const QFileInfo info(path);
    return info.isFile() ? in_blocks(info.size(), block) : 0;
}

QString no_space_text(qint64 needed, qint64 free, const QString& folder) {
    // Needed rounded up and free rounded down, so the two never look alike.
    const QString text = language_text_or(
        QStringLiteral("USB"), QStringLiteral("NoSpace"),
        QStringLiteral("Not enough space on the USB device: %1 KB needed, %2 KB free. The files in %3 are unchanged."),
        QStringLiteral("USB设备空间不足: 需要 %1 KB, 可用 %2 KB。%3 中原有的文件保持不变。"));
    // With needed 5000 and free 3000 the message shows 5 KB and 2 KB; a negative free shows 0.
    return text.arg(QString::number((needed + 1023) / 1024), QString::number(std::max<qint64>(free, 0) / 1024), folder);
}

// False after the message when the set would not fit on the drive; the
// refusal is logged too, as every failure to write is.
bool fits_on_drive(const update_plan& plan, const space_query& space) {
    // The folder, or the drive's root while the folder is still to be made.
    const QString on = QFileInfo(plan.folder).isDir() ? plan.folder : QFileInfo(QDir::cleanPath(plan.folder)).path();
    // Without a query, drive_space() carries free -1, so, as when the system cannot tell, the set
    // is written unmeasured.
    const drive_space drive = space ? space(on) : drive_space();
    if (drive.free < 0) return true;
    // space_needed falls back to 4096-byte blocks when the drive reports none.
    const qint64 needed = space_needed(plan, drive.block);
    if (needed <= drive.free) return true;
    tell_failure(no_space_text(needed, drive.free, plan.folder));
    return false;
}

QString file_failure(const QString& path, const QString& error) { return render::file_failed_message(path, error); }

}  // namespace

// Starts from the screen-parameter block, puts the tag over its first 8 bytes, and pads or cuts it
// with zeros to parameter_file_size. The check byte at 9 is computed last, after the resize, so it
// covers the padding too.
QByteArray parameter_file(const control_card_struct& card) {
    // The fields sit where the screen-parameter block has them.
    QByteArray b = screenparam::screen_param_block(card.Screen_Name(), card.Screen_Width, card.Screen_Height,
                                                   card.Screen_Color, card.Screen_Oe, card.Screen_Da);
    b.replace(0, 8, QByteArrayView("gui_sfpl"));
    b.resize(parameter_file_size, '\0');
    b[9] = char(render::xorOf(b, 9));
    return b;
}

// A root of /media/usb and one of /media/usb/ both give /media/usb/led/.
QString update_folder(const QString& drive_root) {
    QString root = drive_root;
    if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    return root + QStringLiteral("led/");
}

// Each line is encoded with toLatin1 and followed by CR LF: the lines ver=1.0 and end give 14
// bytes.
QByteArray update_text(const QStringList& lines) {
    QByteArray text;
    for (const QString& line : lines) text += line.toLatin1() + "\r\n";
    return text;
}

// chosen is reset first, so after a refusal it holds an empty path and no bytes, which
// firmware_copy then refuses as missing.
bool choose_program(const QString& path, chosen_program* chosen) {
    *chosen = chosen_program();
    QByteArray bytes;
    if (!read_program(path, &bytes)) return false;
    if (const QString why = program_refusal(bytes, path); !why.isEmpty()) return refuse(why);
    *chosen = {path, bytes};
    return true;
}

// plan is reset first. Lines follow a fixed order: ver, time, parameter, scan, brightness, switch
// lines, program, firmware, end. Files are queued in the same order, with firmware.app last.
bool plan_update_set(const update_request& r, const control_card_struct& card, update_plan* plan) {
    *plan = update_plan();
    if (r.drive.root.isEmpty()) return refuse(language_text_or(kNoUsbDevice));
    plan->drive = r.drive;
    plan->folder = update_folder(r.drive.root);
    QStringList& lines = plan->lines;
    lines << QStringLiteral("ver=1.0");
    if (r.time)
        lines << QStringLiteral("time=%1,%2")
                     .arg(r.clock.date().toString(QStringLiteral("yyyy-MM-dd")),
                          r.clock.time().toString(QStringLiteral("HH:mm:ss")));
    if (r.parameters) {
        lines << QStringLiteral("parameter=para.cfg");
        plan->files.append({QStringLiteral("para.cfg"), parameter_file(card)});
    }
    if (r.scan) {
        lines << QStringLiteral("scan=scan.cfg");
        QByteArray bytes;
        if (!scan_copy(card, &bytes)) return false;
        plan->files.append({QStringLiteral("scan.cfg"), bytes});
    }
    // brightness[0] is read as a signed byte, so a stored 200 is written as -56.
    if (r.brightness) lines << QStringLiteral("brightness=%1").arg(int(std::int8_t(card.brightness[0])));
    if (r.timer_switch && !timer_lines(card, &lines)) return false;
    if (r.programs && !program_line(r, &lines, &plan->files)) return false;
    if (r.firmware) {
        if (!firmware_copy(r.firmware_file)) return false;
        plan->files.append({QStringLiteral("firmware.app"), r.firmware_file.bytes});
        lines << QStringLiteral("firmware=firmware.app");
    }
    lines << QStringLiteral("end");
    return true;
}

// A volume that is invalid or not ready gives the default, free -1, which fits_on_drive treats as
// unknown.
drive_space system_drive_space(const QString& path) {
    const QStorageInfo volume(path);
    if (!volume.isValid() || !volume.isReady()) return {};
    return {volume.bytesAvailable(), volume.blockSize()};
}

// Tracks bytes in use relative to now, recording the peak before a replaced file's blocks are
// given back. With block 4096, an old 100-byte line file, one 5000-byte file replacing a 3000-byte
// one and a 20-byte line file, in_use goes -4096, 4096 (peak), 0, 4096, giving 4096 + 2 * 4096 =
// 12288 for an existing folder.
qint64 space_needed(const update_plan& plan, qint64 block) {
    if (block <= 0) block = 4096;
    // The old line file goes before anything else is written; then each file
    // is written beside the one it replaces and renamed over it, so both
    // stand on the drive until the rename.
    qint64 in_use = -taken_by(plan.folder + update_name, block);
    qint64 fullest = 0;
    auto write = [&](qint64 bytes, qint64 replaced) {
        in_use += in_blocks(bytes, block);
        fullest = std::max(fullest, in_use);
        in_use -= replaced;
    };
    for (const set_file& f : plan.files) write(f.bytes.size(), taken_by(plan.folder + f.name, block));
    write(update_text(plan.lines).size(), 0);
    const bool new_folder = !QFileInfo(plan.folder).isDir();
    // Two extra blocks cover the folder's entries, and three when the folder still has to be made.
    return fullest + (new_folder ? 3 : 2) * block;
}

bool write_update_set(const update_plan& plan, const space_query& space, const mount_check& mounted) {
    // Without a mount check the drive counts as gone, so nothing is written.
    const drive_state before = mounted ? mounted(plan.drive) : drive_state::gone;
    if (before != drive_state::mounted)
        return refuse(
            language_text_or(before == drive_state::read_only ? kDriveReadOnly : kDriveGone).arg(plan.drive.root));
    if (!fits_on_drive(plan, space)) return false;
    // Folder failures name the cleaned folder path together with the text for the error number.
    auto folder_failed = [folder = QDir::cleanPath(plan.folder)](int err) {
        return refuse(file_failure(folder, plat::failure_text(folder, err)));
    };
    set_folder folder;
    // ENODEV from open gets the drive-gone message rather than a file error.
    if (const int err = folder.open(plan); err == ENODEV)
        return refuse(language_text_or(kDriveGone).arg(plan.drive.root));
    else if (err != 0)
        return folder_failed(err);
    const QString update_path = plan.folder + update_name;
    // A set is taken by its line file: none may stand while the others change.
    if (!folder.remove(update_name)) return refuse(file_failure(update_path, plat::failure_text(update_path, errno)));

    // The line file is appended to a copy of the plan's files, so it is written and read back
    // last.
    QList<set_file> files = plan.files;
    files.append({update_name, update_text(plan.lines)});
    for (const set_file& f : files) {
        QString error;
        const QString path = plan.folder + f.name;
        // After any later failure the line file is removed again, so no line file names a set that
        // failed; files already written stay.
        if (!folder.write(f, path, &error)) {
            folder.remove(update_name);
            return refuse(file_failure(path, error));
        }
    }
    for (const set_file& f : files) {
        // Every file, including the line file, is read back through the folder before the sync.
        if (!folder.holds(f)) {
            folder.remove(update_name);
            return refuse(language_text_or(kCopyDiffers).arg(plan.folder + f.name));
        }
    }
    if (!folder.sync()) {
        // errno is saved before remove can change it.
        const int err = errno;
        folder.remove(update_name);
        return folder_failed(err);
    }
    // A drive that left during the write is told even though every step succeeded; the line file
    // is not removed here.
    if (mounted(plan.drive) != drive_state::mounted)
        return refuse(language_text_or(kDriveLeft).arg(plan.drive.root));
    return true;
}

QString saved_text() {
    return language_text_or(QStringLiteral("USB"), QStringLiteral("SavedSuccessfully"),
                            QStringLiteral("Saved successfully"), QStringLiteral("成功保存"));
}

// For colour, OE and data, the codes 1 and 2 pick named choices and any other value picks the
// third; the five hint lines are joined with LF.
QString parameter_hint(const control_card_struct& card) {
    const QString colour = card.Screen_Color == 1   ? QStringLiteral("双色")
                           : card.Screen_Color == 2 ? QStringLiteral("三基色")
                                                    : QStringLiteral("单色");
    const QString oe = card.Screen_Oe == 1   ? QStringLiteral("高有效")
                       : card.Screen_Oe == 2 ? QStringLiteral("默认")
                                             : QStringLiteral("低有效");
    const QString da = card.Screen_Da == 1   ? QStringLiteral("正极性")
                       : card.Screen_Da == 2 ? QStringLiteral("默认")
                                             : QStringLiteral("负极性");
    return QStringList{
        QStringLiteral("控制器型号: %1").arg(card.Screen_Control),
        QStringLiteral("长:%1      高:%2").arg(QString::number(card.Screen_Width), QString::number(card.Screen_Height)),
        QStringLiteral("颜色:") + colour, QStringLiteral("OE极性:") + oe + QStringLiteral("   数据极性:") + da,
        QStringLiteral("扫描参数: %1").arg(card.Screen_Type)}
        .join(QLatin1Char('\n'));
}

}  // namespace usbset
