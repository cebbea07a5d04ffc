#pragma once
// Region documents whose last save failed (a full disk, a folder gone with
// its stick): the bytes that save would have written, kept for the run until
// a save of the same file succeeds or the operator settles them. The editors
// record here and load from here, so what was typed after the failure
// survives leaving the editor; closing the program and the commands that
// replace the project offer to write them beside a project saved elsewhere.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

struct unsaved_document {
    QString path;      // the file that could not be written
    QByteArray bytes;  // the whole file as that save would have written it
};

class unsaved_documents : public QObject {
    Q_OBJECT
public:
    // A save of `path` failed; `bytes` replaces what an earlier failure kept.
    void failed(const QString& path, const QByteArray& bytes);
    // A save of `path` succeeded: nothing of it is pending any more.
    void saved(const QString& path);
    // What is pending for `path`, or null.
    const QByteArray* find(const QString& path) const;
    // In the order of their first failure.
    const QList<unsaved_document>& list() const { return list_; }
    bool empty() const { return list_.isEmpty(); }

    // The operator settled the document: it was written to `written_to`, or
    // given up when that is empty. Editors that still hold it follow.
    void settle(const QString& path, const QString& written_to);
    void clear();  // tests

signals:
    void settled(const QString& path, const QString& written_to);

private:
    QList<unsaved_document> list_;
};

// The program's one list.
unsaved_documents& unsaved_region_documents();
