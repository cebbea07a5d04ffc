#include "link/single_frame.h"

#include "link/link_transport.h"
#include "model/Struct.h"
#include "model/services.h"

single_frame_result send_frames(link_context& link, const QList<QByteArray>& frames, failed_send after_failure,
                                const std::function<void(int)>& after_frame) {
    single_frame_result r;
    const link_hold hold(link);
    if (!hold) {
        r.code = 2;
        return r;
    }
    r.code = link_open(link);
    if (r.code != 1) return r;
    r.step = single_frame_result::sending;
    for (int k = 0; k < frames.size(); ++k) {
        r.code = link_send(link, frames[k]);
        if (r.code != 1) {
            if (after_failure == failed_send::close_link && r.code != 2) link_close(link);
            return r;
        }
        if (after_frame) after_frame(k);
    }
    r.step = single_frame_result::closing;
    r.code = link_close(link);
    if (r.code != 1) return r;
    r.step = single_frame_result::done;
    return r;
}

single_frame_result send_single_frame(link_context& link, const QByteArray& frame, failed_send after_failure) {
    return send_frames(link, {frame}, after_failure);
}

void report_send_failure(link_context& link, int code, bool after_open) {
    if (code == 2) return;
    const control_card_struct* card = link.card ? link.card() : nullptr;
    if (after_open && card && card->Screen_Mode == 0) return;
    message_box(ledlink::text_send_failure());
}

QString setup_success_text(const char* chinese) {
    return language_text_or(QStringLiteral("Text"), QStringLiteral("SetupSuccessfully"),
                            QStringLiteral("Setup successfully"), QString::fromUtf8(chinese));
}
