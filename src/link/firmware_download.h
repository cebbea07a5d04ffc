#pragma once
// Replacing a controller's program and downloading its fonts over the current
// screen's link, apart from the dialog's widgets.
//
// Both program updates open the file once (sent_file.h) and check what that
// descriptor gives, refusing it before the link is opened unless the update
// takes it: the scrambled update a whole program file of the expected
// controller type, the external-flash update also one with another type or
// a wrong check byte (firmware_file.h). A file that no longer holds what the
// operator chose is refused too, named. The operator then confirms, the
// file is looked at again, and only then does the first frame go out. The
// body is read again through the same descriptor block by block as it is
// sent; what is sent must be what was checked: a file cut short, changed or
// unreadable meanwhile ends the update (closed, told with the file's name
// and how far it went) before its closing frames. A font is opened and
// checked the same way and streamed in blocks of 512 bytes; an empty file,
// one too large for the 16-bit block number, or one changed since it was
// chosen is refused with its name before the link opens.
//
// Each update and download holds the link from before the file is read to
// its last frame and message; a link held by another command refuses it
// (the busy message). The frames go out on the link's own thread, whose
// pauses keep the steady clock whatever the window does; the progress bar
// hears of them through queued calls, and the messages come once the link
// is closed. Every failure is told once (the transport tells its own), the
// link is closed behind a failed frame, and the controller is left as the
// frames sent so far put it: nothing is repeated. A stop ends it at the
// next frame, the link closed.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "link/firmware_file.h"
#include "link/sent_file.h"

class link_context;

namespace firmware {

// The progress bar of the dialog.
class download_view {
public:
    virtual ~download_view() = default;
    virtual void set_progress_maximum(int maximum) = 0;
    virtual void set_progress(int position) = 0;
};

struct download_options {
    // The mask table of a scrambled update; empty: random_mask_table().
    std::function<QByteArray()> mask_table;
    int start_pause_ms = 500;  // after the start frame, start_pauses times
    int start_pauses = 5;
    int block_pause_ms = 1000;  // after body blocks 0, 64, 192 (and every 16th, scrambled)
};

enum class download_result {
    busy,  // another command held the link: nothing read, nothing sent
    done,
    refused,       // nothing sent: no file, unreadable, failed its checks
    cancelled,     // the operator said no
    link_failed,   // the link did not open
    send_failed,   // a frame failed; the link was closed
    read_failed,   // the file ended early or changed; the link was closed
    close_failed,  // everything went out but closing the link failed
    stopped        // asked to stop: no frame after the one in flight, the link closed
};

// The scrambled and the external-flash update. done gets the result and the
// file's description as checked (the dialog shows its lines); it runs once
// the transfer has ended, at once when nothing was sent.
using update_done = std::function<void(download_result, const program_description&)>;
void program_update(link_context& link, update_kind kind, const chosen_file& file, int expected_type,
                    download_view& view, const download_options& options = {}, update_done done = {});

enum class font_kind : std::uint8_t { ascii = 0xC0, gb2312 = 0xC2 };

// The largest font a download can carry: 65536 blocks.
constexpr qint64 max_font_size = qint64(max_block_number + 1) * font_block_size;

void font_download(link_context& link, font_kind kind, const chosen_file& file, download_view& view,
                   std::function<void(download_result)> done = {});

}  // namespace firmware
