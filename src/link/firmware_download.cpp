/*
 * Sends a controller program update or a font file over the link. Both entry points do their
 * checks on the calling thread. They take the link hold and open and check the file; for a program
 * they also ask the operator and check the file once more. Then a link_job's run, on the transfer
 * thread, drives an exchange that opens the link, sends frames read from the file by part_reader
 * through send_parts, and closes it. The result goes into a shared download_result that the job's
 * done passes on, and progress reaches the view through posted calls.
 */
#include "link/firmware_download.h"

#include <memory>

#include "link/frames.h"
#include "link/link_context.h"
#include "link/single_frame.h"
#include "model/effects_colours.h"
#include "model/message_text.h"
#include "model/services.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"

using namespace ledlink;

namespace firmware {

namespace {

// A language file's line holds no line break: the question's first and last
// lines are a text each.
constexpr message_text kAboutToUpdate{"AboutToUpdateController",
                                      "The controller's program is about to be replaced by:", u"即将升级控制卡程序:"};
constexpr message_text kDoNotDisconnect{"DoNotDisconnectDuringUpdate",
                                        "Do not switch off or disconnect during the update. Go on?",
                                        u"升级过程中请勿断电或断开连接,是否继续?"};
constexpr message_text kProgramChanged{
    "ProgramFileChanged",
    "The program file was changed or could not be read during the update; the update is not complete!",
    u"程序文件在升级过程中被改动或无法读取,升级未完成!"};
constexpr message_text kFontEmpty{"FontFileEmpty", "The font file is empty and was not sent!", u"字库文件为空,未发送!"};
constexpr message_text kFontTooLarge{
    "FontFileTooLarge", "The font file holds %1 bytes, more than the %2 bytes a download can carry, and was not sent!",
    u"字库文件有 %1 字节, 超过下载所能传送的 %2 字节, 未发送!"};
constexpr message_text kFontCut{
    "FontFileCut", "The font file was changed or could not be read during the send; the send is not complete!",
    u"字库文件在发送过程中被改动或无法读取,发送未完成!"};
// %1 is the file's size now and %2 the bytes sent; download_texts::ending fills them.
constexpr message_text kCutShort{"FileCutShort", "now %1 bytes; %2 were sent", u"现只有 %1 字节; 已发送 %2 字节"};
constexpr message_text kChangedWhileSent{"FileChangedWhileSent", "it was changed while it was sent",
                                         u"文件在发送过程中被改动"};

constexpr message_text kUpdateDone{"UpdateDone", "Update complete!", u"升级完成!"};
constexpr message_text kFontSent{"FontSent", "Send complete!", u"发送完成!"};
constexpr message_text kChooseFile{"ChooseFileFirst", "Please choose a file first", u"请先选择文件"};

// The texts an exchange ends with, taken in the window's language when it
// starts: the transfer's thread never reads the language file.
struct download_texts {
    // These initializers run wherever a download_texts is built, which the jobs do when they are
    // set up, on the calling thread.
    QString done = language_text_or(kUpdateDone);
    QString sent = language_text_or(kFontSent);
    QString changed = language_text_or(kProgramChanged);
    QString cut = language_text_or(kFontCut);
    QString cut_short = language_text_or(kCutShort);
    QString changed_while_sent = language_text_or(kChangedWhileSent);
    QString unreadable = plat::system_reason(plat::kCannotBeRead);

    // The headline over "<file>: <reason>" of a file that is no longer
    // what was checked, `sent` of its bytes gone out.
    QString ending(const QString& headline, const sent_file& f, sent_file::fault why, qint64 size_now,
                   qint64 sent) const {
        // A cut-short file names its sizes: 1000 bytes now after 2048 sent gives "now 1000 bytes;
        // 2048 were sent". A changed file gets the changed text, and any other fault gets the
        // system's cannot-be-read reason.
        QString reason = unreadable;
        if (why == sent_file::fault::cut_short)
            reason = cut_short.arg(QString::number(size_now), QString::number(sent));
        else if (why == sent_file::fault::changed)
            reason = changed_while_sent;
        return headline + QLatin1Char('\n') + plat::failure_text(f.path(), reason);
    }
};

// One exchange with the controller, on the transfer's thread: open, frames,
// close, each failure told once and the link closed behind a failed frame.
class exchange {
public:
    // The exchange keeps a reference to the texts, so they must outlive it; the jobs pass the copy
    // they captured.
    exchange(link_session& s, download_view& view, const download_texts& texts) : s_(s), view_(&view), texts_(texts) {}
    const download_texts& texts() const { return texts_; }

    bool open() {
        // 1 means success. A stop becomes stopped, and any other code becomes link_failed.
        const int r = link_open(s_);
        if (r == 1) return true;
        report_send_failure(s_, r, false);
        result_ = r == link_stopped ? download_result::stopped : download_result::link_failed;
        return false;
    }
    bool send(const command_bytes& cmd, const QByteArray& data) {
        const int r = link_send(s_, make_frame(cmd, data));
        if (r == 1) return true;
        report_send_failure(s_, r, true);
        // The link is closed behind a failed frame, so a caller that gets false only has to return
        // failed().
        link_close(s_);
        result_ = r == link_stopped ? download_result::stopped : download_result::send_failed;
        return false;
    }
    // A local failure after the link opened: closed, then said.
    download_result abandon(download_result why, const QString& message) {
        link_close(s_);
        s_.notice(message);
        return why;
    }
    download_result finish(const QString& success) {
        // A failed close replaces the success message with the send-failure one.
        if (link_close(s_) != 1) {
            s_.notice(s_.texts.send_failure);
            return download_result::close_failed;
        }
        s_.notice(success);
        return download_result::done;
    }
    download_result failed() const { return result_; }

    void pause(int ms) { s_.pause(ms); }
    void progress_maximum(int maximum) {
        // The position is reset along with the maximum, so advance counts from zero again.
        position_ = 0;
        // The view is touched only through posted calls, so it must outlive the transfer.
        s_.post([v = view_, maximum] {
            v->set_progress_maximum(maximum);
            v->set_progress(0);
        });
    }
    void progress(int position) {
        position_ = position;
        s_.post([v = view_, position] { v->set_progress(position); });
    }
    void advance() { progress(position_ + 1); }

private:
    link_session& s_;
    download_view* view_;
    const download_texts& texts_;
    // This stays send_failed until open or send records another failure.
    download_result result_ = download_result::send_failed;
    int position_ = 0;
};

// Rounds up: 1000 bytes in blocks of 256 give (1000 + 255) / 256 = 4.
int blocks_of(qint64 bytes, int block) { return int((bytes + block - 1) / block); }

// The file opened and checked; refused (after its message) unless the update
// of that kind sends it and it still holds what was chosen.
bool read_checked(sent_file& f, const chosen_file& chosen, update_kind kind, int expected_type,
                  program_description* d) {
    *d = program_description();
    d->result = open_program(f, chosen.path, &d->refusal);
    // A file that opens but no longer matches what was chosen is refused as changed before its
    // content is checked.
    if (d->result == program_check::ok && f.differs_from(chosen)) {
        d->result = program_check::changed;
        d->refusal = changed_since_chosen_text(f.path());
    } else if (d->result == program_check::ok) {
        *d = check_program(f.summary(), expected_type, kind, f.path());
    }
    // update_takes decides whether this kind sends the file; a refused file gets its message box
    // here.
    if (update_takes(*d, kind)) return true;
    message_box(refusal_box_text(*d));
    return false;
}

// A file that failed its checks (the external-flash update sends it all
// the same) is asked about with the warning, Cancel the default.
bool operator_agrees(const program_description& d) {
    Notifier* n = services().notifier;
    const QString question = QStringList{language_text_or(kAboutToUpdate), description_lines(d).join(QLatin1Char('\n')),
                                         language_text_or(kDoNotDisconnect)}
                                 .join(QLatin1Char('\n'));
    // The question is built first. Without a notifier the answer is no, and program_update reports
    // cancelled.
    if (!n) return false;
    const QString caption = language_text_or(kPromptCaption);
    // A file that passed its checks gets the plain question; any other result gets the warning.
    return d.result == program_check::ok ? n->confirm(question, caption) : n->confirm_warning(question, caption);
}

// Ends the exchange when the file is no longer what was checked: before a
// frame goes out, the link closed behind it.
bool still_checked(exchange& x, sent_file& f, download_result* result) {
    qint64 size_now = 0;
    // The fault and the current size come from the file. Nothing has been sent yet, so the ending
    // reports 0 sent.
    const sent_file::fault why = f.check(&size_now);
    if (why == sent_file::fault::none) return true;
    *result = x.abandon(download_result::read_failed, x.texts().ending(x.texts().changed, f, why, size_now, 0));
    return false;
}

// Sends the parts as they are read (send_part with its number); the file
// must give back what was checked before anything may follow.
template <class Send>
download_result send_parts(exchange& x, part_reader& parts, const QString& headline, Send&& send_part) {
    QByteArray part;
    qint64 size_now = 0;
    for (int n = 0; !parts.at_end(); ++n) {
        // A read fault ends the exchange and names the bytes sent so far.
        if (const sent_file::fault why = parts.next(&part, &size_now); why != sent_file::fault::none)
            return x.abandon(download_result::read_failed,
                             x.texts().ending(headline, parts.file(), why, size_now, parts.sent()));
        // send_part returns false only after the exchange has closed the link and said why, so
        // only the result is passed on.
        if (!send_part(n, part)) return x.failed();
    }
    // Reaching the end is not enough: unless the reader reports the file whole, the exchange ends
    // as changed, with the summary's size.
    if (!parts.whole())
        return x.abandon(download_result::read_failed,
                         x.texts().ending(headline, parts.file(), sent_file::fault::changed,
                                          parts.file().summary().size, parts.sent()));
    return download_result::done;
}

// The body of a program file, from behind its header.
template <class Send> download_result send_body(exchange& x, sent_file& f, update_kind kind, Send&& send_block) {
    // The body starts at header_size; the header goes out afterwards, in the kind's own frames.
    part_reader body(f, header_size, block_size(kind), true);
    return send_parts(x, body, x.texts().changed, [&](int n, QByteArray& block) {
        if (!send_block(n, block)) return false;
        // After block n, the bar shows n + 2.
        x.progress(n + 2);
        return true;
    });
}

// Start, mask table, scrambled body blocks, then the header's first bytes.
download_result scrambled(exchange& x, const download_options& o, sent_file& f, const QByteArray& table) {
    const program_summary& s = f.summary();
    // The start frame carries one zero byte, and start_pauses pauses of start_pause_ms follow
    // before the table.
    if (!x.send(cmd_firmware_control(0x00), QByteArray(1, '\0'))) return x.failed();
    for (int i = 0; i < o.start_pauses; ++i) x.pause(o.start_pause_ms);
    if (!x.send(cmd_firmware_control(0x01), table)) return x.failed();
    x.progress_maximum(blocks_of(s.size, scrambled_block_size));
    // j lives outside the block lambda, so scramble_block carries it from one block to the next.
    int j = 0;
    const download_result r = send_body(x, f, update_kind::scrambled, [&](int n, QByteArray& block) {
        scramble_block(block, n, s.header, table, j);
        if (!x.send(cmd_firmware_block(std::uint16_t(n)), block)) return false;
        // Blocks 0, 64 and 192 are also multiples of 16, so after them the pause comes twice.
        // After block 32 it comes once, and after block 33 not at all.
        if (n == 0 || n == 64 || n == 192) x.pause(o.block_pause_ms);
        if (n % 16 == 0) x.pause(o.block_pause_ms);
        return true;
    });
    if (r != download_result::done) return r;
    // The header's first end_header_bytes bytes close the download, after every block has gone
    // out.
    if (!x.send(cmd_firmware_control(0x03), s.header.left(end_header_bytes))) return x.failed();
    x.advance();
    return x.finish(x.texts().done);
}

// Plain body blocks, the announcement, the header in quarters, the finish.
download_result flash(exchange& x, const download_options& o, sent_file& f) {
    const program_summary& s = f.summary();
    // Unlike the scrambled kind, nothing is sent before the blocks.
    x.progress_maximum(blocks_of(s.size, flash_block_size));
    const download_result r = send_body(x, f, update_kind::flash, [&](int n, QByteArray& block) {
        if (!x.send(cmd_flash_block(std::uint16_t(n)), block)) return false;
        if (n == 0 || n == 64 || n == 192) x.pause(o.block_pause_ms);
        return true;
    });
    if (r != download_result::done) return r;
    if (!x.send(cmd_flash_control(0x00), flash_announcement())) return x.failed();
    // Quarter q of the header goes with control 0x04 + q: the first flash_block_size bytes with
    // 0x04, the last with 0x07.
    for (int q = 0; q < 4; ++q)
        if (!x.send(cmd_flash_control(std::uint8_t(0x04 + q)), s.header.mid(q * flash_block_size, flash_block_size)))
            return x.failed();
    // The finishing frame carries one zero byte.
    if (!x.send(cmd_flash_control(0x08), QByteArray(1, '\0'))) return x.failed();
    x.advance();
    return x.finish(x.texts().done);
}

// The font opened and checked; false after its message.
bool font_checked(sent_file& f, const chosen_file& chosen) {
    QString why;
    // The size limit is given to open, which reports a file over it as too_large.
    switch (f.open(chosen.path, max_font_size, &why)) {
    case program_check::ok:
        break;
    case program_check::too_large:
        message_box(plat::failure_text(
            f.path(),
            language_text_or(kFontTooLarge).arg(QString::number(f.summary().size), QString::number(max_font_size))));
        return false;
    default:
        message_box(error_box_text(why));
        return false;
    }
    // A font that opens but no longer matches what was chosen is refused before its size is looked
    // at.
    if (f.differs_from(chosen)) {
        message_box(error_box_text(changed_since_chosen_text(f.path())));
        return false;
    }
    if (f.summary().size == 0) {
        message_box(plat::failure_text(f.path(), language_text_or(kFontEmpty)));
        return false;
    }
    return true;
}

}  // namespace

void program_update(link_context& link, update_kind kind, const chosen_file& file, int expected_type,
                    download_view& view, const download_options& options, update_done done) {
    // done is captured by reference, so tell is used only before this function returns. The job's
    // done captures its own copy.
    auto tell = [&done](download_result r, const program_description& d) {
        if (done) done(r, d);
    };
    link_hold hold(link);
    // When another command holds the link, nothing is opened or read and the description is empty.
    if (!hold) return tell(download_result::busy, {});
    auto f = std::make_shared<sent_file>();
    program_description d;
    if (!read_checked(*f, file, kind, expected_type, &d)) return tell(download_result::refused, d);
    QByteArray table;
    if (kind == update_kind::scrambled) {
        table = options.mask_table ? options.mask_table() : random_mask_table();
        // A table that is not mask_table_size bytes long stops the update before the question is
        // asked.
        if (table.size() != mask_table_size) return tell(download_result::refused, d);
    }
    if (!operator_agrees(d)) return tell(download_result::cancelled, d);
    // Rewritten while the operator read the question: nothing goes out.
    if (f->check(nullptr, true) != sent_file::fault::none) {
        d.result = program_check::changed;
        d.refusal = changed_since_chosen_text(f->path());
        message_box(refusal_box_text(d));
        return tell(download_result::refused, d);
    }
    // send_failed stands until the job's run sets the result.
    auto result = std::make_shared<download_result>(download_result::send_failed);
    link_job job;
    // The texts are built here, on the calling thread, and copied into the job along with the
    // view's pointer.
    job.run = [=, texts = download_texts(), v = &view](link_session& s) {
        exchange x(s, *v, texts);
        if (!x.open()) {
            *result = x.failed();
            return;
        }
        // The file is checked once more after the link opens, before any frame goes out.
        if (!still_checked(x, *f, result.get())) return;
        *result = kind == update_kind::scrambled ? scrambled(x, options, *f, table) : flash(x, options, *f);
    };
    // done gets the description that was checked before the transfer.
    job.done = [result, d, done](const transfer_end&) {
        if (done) done(*result, d);
    };
    start_transfer(std::move(hold), std::move(job));
}

void font_download(link_context& link, font_kind kind, const chosen_file& file, download_view& view,
                   std::function<void(download_result)> done) {
    auto tell = [&done](download_result r) {
        if (done) done(r);
    };
    // An empty path is refused before the link is held.
    if (file.path.isEmpty()) {
        message_box(language_text_or(kChooseFile));
        return tell(download_result::refused);
    }
    link_hold hold(link);
    if (!hold) return tell(download_result::busy);
    auto f = std::make_shared<sent_file>();
    if (!font_checked(*f, file)) return tell(download_result::refused);
    // The count, taken from the checked size, sets the bar's maximum.
    const int blocks = font_block_count(f->summary().size);
    auto result = std::make_shared<download_result>(download_result::send_failed);
    link_job job;
    job.run = [=, texts = download_texts(), v = &view](link_session& s) {
        exchange x(s, *v, texts);
        // The bar is set before the open, so it shows zero when the open fails.
        x.progress_maximum(blocks);
        if (!x.open()) {
            *result = x.failed();
            return;
        }
        // Fonts are sent from offset 0, with no header.
        part_reader parts(*f, 0, font_block_size, false);
        *result = send_parts(x, parts, texts.cut, [&](int n, const QByteArray& block) {
            // The kind picks one of two block commands, numbered by the part.
            const command_bytes cmd = kind == font_kind::ascii ? cmd_font_block_ascii(std::uint16_t(n))
                                                               : cmd_font_block_gb2312(std::uint16_t(n));
            if (!x.send(cmd, block)) return false;
            x.advance();
            return true;
        });
        // The link is closed and success told only when every block went out and the file stayed
        // whole.
        if (*result == download_result::done) *result = x.finish(texts.sent);
    };
    job.done = [result, done](const transfer_end&) {
        if (done) done(*result);
    };
    start_transfer(std::move(hold), std::move(job));
}

}  // namespace firmware
