#include "link/program_transfer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "link/frames.h"
#include "link/link_transport.h"
#include "link/single_frame.h"
#include "model/Struct.h"
#include "model/services.h"
#include "platform/apppaths.h"

using namespace ledlink;

QString send_row_text(const QString& program_name, qint64 size) {
    return QStringLiteral("%1   ( %2 B )").arg(program_name).arg(size);
}

QString default_work_folder() { return plat::programFile(QStringLiteral("tmp/")); }

QString bundle_path(const QString& work_folder, int row) {
    const QString folder = work_folder.isEmpty() ? default_work_folder() : work_folder;
    const QString name = QStringLiteral("prg%1").arg(row + 1);
    return folder + name + QLatin1Char('/') + name + QStringLiteral(".prz");
}

namespace {

int send_frame(link_context& link, const command_bytes& cmd, const QByteArray& data) {
    return link_send(link, make_frame(cmd, data));
}

// Everything from the opening to the pause after the close; the send
// button stays disabled after a transfer that went through.
transfer_result transfer_rows(link_context& link, const QList<send_row>& rows, const transfer_options& options,
                              send_view& view) {
    view.set_send_enabled(false);
    const int opened = link_open(link);
    if (opened != 1) {
        report_send_failure(link, opened, false);
        view.set_send_enabled(true);
        return transfer_result::link_failed;
    }
    auto fail = [&](int result) {
        report_send_failure(link, result, true);
        link_close(link);
        view.set_send_enabled(true);
        return transfer_result::frame_failed;
    };

    if (options.auto_clear) {
        const int r =
            send_frame(link, cmd_program_control(program_control_all), QByteArray(1, char(program_control_delete)));
        if (r != 1) return fail(r);
    }

    for (int i = 0; i < rows.size(); ++i) {
        const send_row& row = rows[i];
        if (!row.checked) continue;
        const std::uint8_t row_byte = std::uint8_t(i & 0xFF);
        view.add_send_log(QStringLiteral("准备发送 %1").arg(row.text), log_black);

        const QString path = bundle_path(options.work_folder, i);
        const qint64 size = QFileInfo(path).size();
        if (size > max_bundle_size) {
            message_box(QStringLiteral("当前节目已超出节目最大空间(%1字节),请重新修改后发送!").arg(max_bundle_size));
            view.add_send_log(QStringLiteral("因 %1 节目过大未能发送!").arg(row.text), log_red);
            continue;
        }
        view.set_progress_maximum(int(size));
        view.set_progress(1);

        QFile bundle(path);
        const bool readable = bundle.open(QIODevice::ReadOnly);
        QCoreApplication::processEvents();
        if (!readable) {
            view.add_send_log(QStringLiteral("节目 %1 打开失败").arg(i + 1), log_red);
            continue;
        }

        if (!options.auto_clear) {
            const int r = send_frame(link, cmd_program_control(row_byte), QByteArray(1, char(program_control_delete)));
            if (r != 1) return fail(r);
        }
        link_sleep(link.timing.before_blocks_ms);

        qint64 total = 0;
        for (int b = 0;; ++b) {
            const QByteArray block = bundle.read(program_block_size);
            const int r = send_frame(link, cmd_program_block(row_byte, std::uint16_t(b)), block);
            if (r != 1) return fail(r);
            total += block.size();
            view.set_progress(int(total + 1));
            // An empty bundle file has nothing left to send: all of it is out.
            view.set_percent(size > 0 ? int(total * 100 / size) : 100);
            QCoreApplication::processEvents();
            if (block.size() < program_block_size) break;
        }
        link_sleep(link.timing.after_blocks_ms);

        const int r = send_frame(link, cmd_program_control(row_byte), QByteArray(1, char(program_control_complete)));
        if (r != 1) return fail(r);
        bundle.close();
        view.add_send_log(QStringLiteral("%1 发送成功!").arg(row.text), log_black);
        view.set_progress(int(size));
        QCoreApplication::processEvents();
    }

    link_close(link);
    link_sleep(link.timing.after_close_ms);
    return transfer_result::done;
}

}  // namespace

transfer_result run_program_transfer(link_context& link, const QList<send_row>& rows, const transfer_options& options,
                                     send_view& view) {
    {
        const link_hold hold(link);
        if (!hold) return transfer_result::busy;
        const transfer_result r = transfer_rows(link, rows, options, view);
        if (r != transfer_result::done) return r;
    }
    // The dialog may close once the link is free again.
    if (options.auto_close) view.close_dialog();
    view.set_send_enabled(true);
    return transfer_result::done;
}
