#pragma once
// The workbook's shared strings (the SST record and the CONTINUE records
// after it) walked without libfreexl, for one fault of the library: the
// characters of a string may run on from one record into the next, and
// libfreexl 1.0.6 takes them right across one such boundary but not across
// two. A longer string comes out in part made of bytes it never wrote (an
// import of wrong text), or stops the file with an error, depending on its
// heap. Such a string is found here so that the file is refused every time.
//
// The structure is followed through the counts of each string (characters,
// formatting runs, phonetic data) and the flag byte a record begins with
// when it carries on a string's characters. A string whose header is cut by
// a record's end, which Excel never writes, ends the walk without a finding.
// Asked to, the walk also keeps the strings' texts, across any number of
// record boundaries (shared_strings_mark.h reads them for the library).
#include <QByteArray>
#include <QString>
#include <vector>

namespace xls {

class shared_strings_scan {
public:
    // The body of an SST record (0x00FC) or of a CONTINUE (0x003C) right
    // after it or another such CONTINUE.
    void sst(const QByteArray& body);
    void continuation(const QByteArray& body);
    // Any other record ends the table.
    void other() { in_table_ = false; }

    // A string's characters crossed two record boundaries or more.
    bool long_string() const { return long_string_; }

    // Keeps the texts from the next SST on.
    void keep_texts() { keep_ = true; }
    // Every string the table announced, whole: false when the walk lost its
    // way or the records ended before the strings did.
    bool complete() const { return !lost_ && strings_left_ == 0 && !in_string_; }
    std::vector<QString> take_texts() { return std::move(texts_); }

private:
    void walk(const QByteArray& body, qsizetype at);

    bool in_table_ = false;
    bool lost_ = false;  // the walk no longer knows where it is
    bool long_string_ = false;
    quint32 strings_left_ = 0;
    // The string being read: characters and bytes after them still to come.
    bool in_string_ = false;
    bool wide_ = false;
    qint64 chars_left_ = 0;
    qint64 tail_left_ = 0;
    int crossings_ = 0;
    bool keep_ = false;
    QString text_;  // of the string being read, when kept
    std::vector<QString> texts_;
};

}  // namespace xls
