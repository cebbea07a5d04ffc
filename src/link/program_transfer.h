#pragma once
// The transfer of the sending dialog, apart from its widgets: for every ticked
// row the bundle of that program goes to the controller as a delete (or one
// clear before all rows), data blocks of 512 bytes ending with a shorter or
// empty block, and a completion frame. The transfer holds the link from its
// start to the pause after its close, and runs on the link's own thread: the
// view hears of its progress through queued calls, its boxes come once it
// has ended.
#include <QList>
#include <QString>
#include <functional>

#include "platform/colour.h"

class link_context;

// What the transfer shows; the dialog implements it, tests record it.
class send_view {
public:
    virtual ~send_view() = default;
    virtual void set_send_enabled(bool enabled) = 0;
    virtual void set_progress_maximum(int maximum) = 0;
    virtual void set_progress(int position) = 0;
    virtual void set_percent(int percent) = 0;  // shown as "%d%%"
    virtual void add_send_log(const QString& text, plat::WinColor colour) = 0;
    virtual void close_dialog() = 0;
};

struct send_row {
    QString text;  // "%s   ( %d B )"
    bool checked = true;
};

struct transfer_options {
    bool auto_clear = false;
    bool auto_close = false;
    QString work_folder;  // with a trailing '/'; empty: "tmp/" in the program folder
};

enum class transfer_result {
    busy,         // another command held the link: nothing was sent
    done,         // every ticked row was attempted and the link closed
    link_failed,   // the link did not open
    frame_failed,  // a frame failed; the transfer stopped and the link closed
    stopped        // asked to stop: no frame after the one in flight, the link closed
};

constexpr plat::WinColor log_black = plat::clBlack;
constexpr plat::WinColor log_red = plat::clRed;

// "%s   ( %d B )"
QString send_row_text(const QString& program_name, qint64 size);
// The bundle of row i (counted from 0): prg<k>/prg<k>.prz, k = i + 1.
QString bundle_path(const QString& work_folder, int row);
QString default_work_folder();

// done runs once the transfer has ended (at once when the link is held).
// A stopped transfer says so in the view's log.
void run_program_transfer(link_context& link, const QList<send_row>& rows, const transfer_options& options,
                          send_view& view, std::function<void(transfer_result)> done = {});
