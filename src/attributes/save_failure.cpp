/*
 * Logs every save failure, shows a box once for each failing path, and shows it again only after
 * that path has saved.
 */
#include "save_failure.h"

#include "model/effects_colours.h"
#include "model/services.h"

void save_failure_notice::failed(const QString& path, const QString& text) {
    log_message(LOG_RED, text);
    if (path == shown_) return;
    shown_ = path;
    message_box(text);
}

void save_failure_notice::saved(const QString& path) {
    if (path == shown_) shown_.clear();
}
