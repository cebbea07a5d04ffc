/*
 * Routes the writers' messages to the model's services and counts each one, so a caller can
 * compare messages_shown() before and after a call to learn whether its callee already told the
 * operator. The list of files written without content grows across calls until
 * clear_files_not_written() empties it.
 */
#include "render/render_messages.h"

#include "model/effects_colours.h"
#include "model/message_text.h"
#include "model/services.h"

namespace render {

namespace {
int shown = 0;
QStringList not_written;
}  // namespace

void show_message(const QString& text) {
    ++shown;
    message_box(text);
}

void show_failure(const QString& text) {
    ++shown;
    tell_failure(text);
}

QString file_failed_message(const QString& path, const QString& error) {
    // When the failure has its own text, that text takes the place of the path in the message; it
    // is not added after it.
    return language_text_or(QStringLiteral("Message"), QStringLiteral("CreateFileFailed"),
                            QStringLiteral("Cannot create the file: %1"), QStringLiteral(u"生成文件失败!%1"))
        .arg(error.isEmpty() ? path : error);
}

QString cannot_open_message(const QString& what) {
    static constexpr message_text cannot_open{"CannotOpen", "Cannot open %1", u"无法打开 %1"};
    return language_text_or(cannot_open).arg(what);
}

int messages_shown() { return shown; }

void note_file_not_written(const QString& line) {
    log_message(LOG_RED, line);
    not_written << line;
}

const QStringList& files_not_written() { return not_written; }

void clear_files_not_written() { not_written.clear(); }

}  // namespace render
