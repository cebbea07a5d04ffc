#pragma once
// A file that goes to a controller as it was checked: opened once, read
// whole through that descriptor for its checks (size, header, check byte,
// digest), then read again through the same descriptor as it is sent, its
// status taken before each part. A name moved over after the opening
// changes nothing: the descriptor holds the file checked. A file that has
// become shorter is cut short, and says how far; one whose status changed
// otherwise is read whole again and compared, so that a touch or a chmod
// never stops a send, but new bytes do. Before the closing frames the bytes
// sent are compared with the bytes checked.
//
// What the operator chose is kept as a chosen_file: the send refuses, before
// its first frame, a file that no longer holds what was chosen.
#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include "link/firmware_file.h"

namespace firmware {

struct chosen_file {
    // A bare name: a choice that was not read.
    chosen_file(const QString& name = QString()) : path(name) {}
    QString path;
    // What it held when chosen; no digest: it was not read then.
    program_summary summary;
};

class sent_file {
public:
    sent_file() = default;
    ~sent_file();
    sent_file(const sent_file&) = delete;
    sent_file& operator=(const sent_file&) = delete;

    // Opens the regular file at path and reads it whole: ok; unreadable with
    // *refusal "<file>: <reason>"; too_large, unread, above `limit` bytes
    // (its size in summary().size).
    program_check open(const QString& path, qint64 limit, QString* refusal = nullptr);
    const QString& path() const { return path_; }
    const program_summary& summary() const { return summary_; }
    // Whether it holds other bytes than the choice did (a choice not read
    // holds none to compare).
    bool differs_from(const chosen_file& chosen) const;

    enum class fault { none, cut_short, changed, unreadable };
    // Whether the file still holds the bytes read; *size_now its size. By
    // its status, read again when that changed; `whole`: read again in any
    // case (a file rewritten at once may keep its times to the tick).
    fault check(qint64* size_now = nullptr, bool whole = false);
    // `length` bytes at `offset`; false when fewer came.
    bool read(qint64 offset, qint64 length, QByteArray* out) const;

private:
    int fd_ = -1;
    QString path_;
    program_summary summary_;
};

// The parts of a sent file from `from` on, in blocks of `block` bytes, the
// last one short (with empty_last, empty when the rest fills whole blocks),
// the file checked before each.
class part_reader {
public:
    part_reader(sent_file& file, qint64 from, int block, bool empty_last);
    bool at_end() const { return done_; }
    const sent_file& file() const { return file_; }
    // The file's bytes given so far.
    qint64 sent() const { return offset_ - from_; }
    // The next part, or the fault found (*size_now the file's size then).
    sent_file::fault next(QByteArray* part, qint64* size_now);
    // After the last part: the bytes before `from` as read at the opening
    // and the parts given are the bytes checked.
    bool whole();

private:
    sent_file& file_;
    qint64 from_, offset_;
    int block_;
    bool empty_last_;
    bool done_ = false;
    QCryptographicHash digest_{QCryptographicHash::Sha256};
};

}  // namespace firmware
