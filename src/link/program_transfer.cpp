/*
 * Runs the sending dialog's transfer. run_program_transfer takes the link and fixes the options
 * and texts on the window's thread, then starts a job whose run calls transfer_rows on the
 * session's thread, while job.done reports back on the window. transfer_rows walks the ticked rows
 * in order and, for each one, sends a delete (unless one clear went first), the numbered blocks
 * and a completion frame. posted_view queues every view update to the window. The result goes from
 * run to done through a shared transfer_result.
 */
#include "link/program_transfer.h"

#include <QFile>
#include <QFileInfo>

#include "link/frames.h"
#include "link/link_context.h"
#include "link/single_frame.h"
#include "model/Struct.h"
#include "model/message_text.h"
#include "model/services.h"
#include "platform/apppaths.h"

using namespace ledlink;

QString send_row_text(const QString& program_name, qint64 size) {
    return QStringLiteral("%1   ( %2 B )").arg(program_name, QString::number(size));
}

QString default_work_folder() { return plat::programFile(QStringLiteral("tmp/")); }

// work_folder is joined as it stands, so it must end with '/': row 0 under "tmp/" gives
// "tmp/prg1/prg1.prz".
QString bundle_path(const QString& work_folder, int row) {
    const QString folder = work_folder.isEmpty() ? default_work_folder() : work_folder;
    const QString name = QStringLiteral("prg%1").arg(row + 1);
    return folder + name + QLatin1Char('/') + name + QStringLiteral(".prz");
}

namespace {

constexpr message_text kReadyToSend{"ReadyToSend", "Ready to send %1", u"准备发送 %1"};
constexpr message_text kNotSentTooLarge{"ProgramNotSentTooLarge", "%1 was not sent: the program is too large!",
                                        u"因 %1 节目过大未能发送!"};
constexpr message_text kNotOpened{"ProgramNotOpened", "Program %1 cannot be opened", u"节目 %1 打开失败"};
constexpr message_text kSent{"ProgramSent", "%1 sent successfully!", u"%1 发送成功!"};

// The log's texts, taken in the window's language when the transfer starts:
// its thread never reads the language file. Each holds %1 for the row.
struct transfer_texts {
    QString ready = language_text_or(kReadyToSend);
    QString too_large = ledlink::text_bundle_too_large();
    QString not_sent = language_text_or(kNotSentTooLarge);
    QString not_opened = language_text_or(kNotOpened);
    QString sent = language_text_or(kSent);
};

// The view as the transfer's thread reaches it: every call queued to the
// window.
class posted_view {
public:
    // Keeps a raw pointer, so the view must stay alive until job.done has run, since both the
    // queued calls and job.done reach it.
    posted_view(link_session& s, send_view& v) : s_(s), v_(&v) {}
    void progress_maximum(int m) {
        s_.post([v = v_, m] { v->set_progress_maximum(m); });
    }
    void progress(int p) {
        s_.post([v = v_, p] { v->set_progress(p); });
    }
    void percent(int p) {
        s_.post([v = v_, p] { v->set_percent(p); });
    }
    void log(const QString& text, plat::WinColor colour) {
        s_.post([v = v_, text, colour] { v->add_send_log(text, colour); });
    }

private:
    link_session& s_;
    send_view* v_;
};

int send_frame(link_session& s, const command_bytes& cmd, const QByteArray& data) {
    return link_send(s, make_frame(cmd, data));
}

// Everything from the opening to the pause after the close.
transfer_result transfer_rows(link_session& s, const QList<send_row>& rows, const transfer_options& options,
                              const transfer_texts& texts, posted_view view) {
    // When the link does not open, the failure is reported without a close; link_stopped maps to
    // stopped and anything else to link_failed.
    const int opened = link_open(s);
    if (opened != 1) {
        report_send_failure(s, opened, false);
        return opened == link_stopped ? transfer_result::stopped : transfer_result::link_failed;
    }
    // Any later failure reports, closes the link and ends the whole transfer; rows after it are
    // not tried.
    auto fail = [&](int result) {
        report_send_failure(s, result, true);
        link_close(s);
        return result == link_stopped ? transfer_result::stopped : transfer_result::frame_failed;
    };

    if (options.auto_clear) {
        const int r =
            send_frame(s, cmd_program_control(program_control_all), QByteArray(1, char(program_control_delete)));
        if (r != 1) return fail(r);
    }

    for (int i = 0; i < rows.size(); ++i) {
        const send_row& row = rows[i];
        if (!row.checked) continue;
        // The row's index, wrapped to one byte, names the program slot: row 3 is slot 3.
        const std::uint8_t row_byte = std::uint8_t(i & 0xFF);
        view.log(texts.ready.arg(row.text), log_black);

        const QString path = bundle_path(options.work_folder, i);
        const qint64 size = QFileInfo(path).size();
        // A bundle that is too large is skipped with a box and a red log line, and the loop moves
        // on to the next row.
        if (size > max_bundle_size) {
            s.notice(texts.too_large);
            view.log(texts.not_sent.arg(row.text), log_red);
            continue;
        }
        view.progress_maximum(int(size));
        view.progress(1);

        QFile bundle(path);
        if (!bundle.open(QIODevice::ReadOnly)) {
            // A missing file has size 0 in QFileInfo, so it passes the size test and ends here;
            // this line names the row by its number i + 1, not by its text.
            view.log(texts.not_opened.arg(QString::number(i + 1)), log_red);
            continue;
        }

        if (!options.auto_clear) {
            const int r = send_frame(s, cmd_program_control(row_byte), QByteArray(1, char(program_control_delete)));
            if (r != 1) return fail(r);
        }
        // Pause results are not checked: after a stop a pause returns at once, the next link_send
        // gives link_stopped, and fail turns that into stopped.
        s.pause(s.timing.before_blocks_ms);

        qint64 total = 0;
        // Stops at the first block shorter than program_block_size, so a size that is a multiple
        // of it ends with an empty block. For example, 1024 bytes go as blocks 0 and 1 of 512 plus
        // an empty block 2, with percent 50, 100, 100. An empty file sends only an empty block 0.
        for (int b = 0;; ++b) {
            const QByteArray block = bundle.read(program_block_size);
            const int r = send_frame(s, cmd_program_block(row_byte, std::uint16_t(b)), block);
            if (r != 1) return fail(r);
            total += block.size();
            // The position runs one past the bytes sent, in line with the 1 set before the first
            // block; after completion it is set back to size.
            view.progress(int(total + 1));
            // An empty bundle file has nothing left to send: all of it is out.
            view.percent(size > 0 ? int(total * 100 / size) : 100);
            if (block.size() < program_block_size) break;
        }
        s.pause(s.timing.after_blocks_ms);

        const int r = send_frame(s, cmd_program_control(row_byte), QByteArray(1, char(program_control_complete)));
        if (r != 1) return fail(r);
        bundle.close();
        view.log(texts.sent.arg(row.text), log_black);
        view.progress(int(size));
    }

    // Reached only when every ticked row was tried; the close's result is not used, and the
    // after-close pause is still kept before the job ends.
    link_close(s);
    s.pause(s.timing.after_close_ms);
    return transfer_result::done;
}

}  // namespace

void run_program_transfer(link_context& link, const QList<send_row>& rows, const transfer_options& options,
                          send_view& view, std::function<void(transfer_result)> done) {
    // A held link ends at once with busy, before the view is touched.
    link_hold hold(link);
    if (!hold) {
        if (done) done(transfer_result::busy);
        return;
    }
    view.set_send_enabled(false);
    transfer_options fixed = options;
    if (fixed.work_folder.isEmpty()) fixed.work_folder = default_work_folder();
    // Shared by run and done, which run at different times; done reads whatever run stored, and it
    // stays done if run never sets it.
    auto result = std::make_shared<transfer_result>(transfer_result::done);
    link_job job;
    job.run = [rows, fixed, texts = transfer_texts(), v = &view, result](link_session& s) {
        *result = transfer_rows(s, rows, fixed, texts, posted_view(s, *v));
    };
    // The dialog may close once the link is free again.
    job.done = [v = &view, result, auto_close = fixed.auto_close, done](const transfer_end&) {
        // Runs once the link is free. The view gets the stop note, and an automatic close happens
        // only after a full success; the send button comes back in every case.
        if (*result == transfer_result::stopped) v->add_send_log(text_transfer_stopped(), log_red);
        if (*result == transfer_result::done && auto_close) v->close_dialog();
        v->set_send_enabled(true);
        if (done) done(*result);
    };
    start_transfer(std::move(hold), std::move(job));
}
