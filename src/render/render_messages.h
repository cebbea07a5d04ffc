#pragma once
// How the play-file writers tell the operator about a failure: a message box
// through the model's services.
#include <QString>
#include <QStringList>

namespace render {

void show_message(const QString& text);
// A file that could not be written or read: logged once and shown once
// (tell_failure), counted as a message shown.
void show_failure(const QString& text);
// "生成文件失败!" (or its translation) followed by the path, or by the
// failure's own text ("<path>: <reason>") when there is one.
QString file_failed_message(const QString& path, const QString& error = QString());
// "无法打开 " (or its translation) followed by what could not be opened.
QString cannot_open_message(const QString& what);
// How many messages have been shown so far: a caller that reports a failure
// of its own only when its callee has not told the operator yet.
int messages_shown();

// A content file a run writes without its content: logged in red at once and
// kept, in the order met, until the next run starts (generation.h).
void note_file_not_written(const QString& line);
const QStringList& files_not_written();
void clear_files_not_written();

}  // namespace render
