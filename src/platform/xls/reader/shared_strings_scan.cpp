/*
 * Walks the shared string table as a state machine fed one record body at a time. sst() resets the
 * state and starts after the table's two 32-bit counts, and continuation() resumes where the last
 * record stopped. walk() reads a string's header, its characters and the run and phonetic bytes
 * after them, and returns whenever the body runs out. The fields in_string_, chars_left_,
 * tail_left_ and wide_ carry an unfinished string into the next record, while crossings_ counts
 * the boundaries one string's characters have crossed.
 */
#include "platform/xls/reader/shared_strings_scan.h"

#include <QtEndian>
#include <algorithm>
#include <utility>

namespace xls {

void shared_strings_scan::sst(const QByteArray& body) {
    in_table_ = true;
    lost_ = body.size() < 8;
    in_string_ = false;
    // The string count is the second 32-bit field. The first four bytes are skipped.
    strings_left_ = lost_ ? 0 : qFromLittleEndian<quint32>(body.constData() + 4);
    texts_.clear();
    // The count comes from the file, so the reservation is capped by the record's size and a huge
    // announced count reserves no more than the bytes at hand.
    if (keep_ && !lost_) texts_.reserve(std::min<quint32>(strings_left_, quint32(body.size())));
    walk(body, 8);
}

void shared_strings_scan::continuation(const QByteArray& body) {
    if (!in_table_ || lost_) return;
    qsizetype at = 0;
    // Characters carried on: the record starts with their width.
    if (in_string_ && chars_left_ > 0) {
        // crossings_ is reset for each new string. The second record that carries the same
        // string's characters marks it long.
        if (++crossings_ >= 2) long_string_ = true;
        // An empty record carries nothing, not even the width byte, so the width stays as it was.
        if (body.isEmpty()) return;
        wide_ = body[0] & 0x01;
        at = 1;
    }
    walk(body, at);
}

void shared_strings_scan::walk(const QByteArray& body, qsizetype at) {
    const auto* b = reinterpret_cast<const uchar*>(body.constData());
    for (;;) {
        if (!in_string_) {
            if (strings_left_ == 0 || at == body.size()) return;
            // Characters (2), flags (1), then the run count (2) and the size
            // of the phonetic data (4) when the flags say they are there.
            if (at + 3 > body.size()) {
                lost_ = true;
                return;
            }
            const quint16 count = qFromLittleEndian<quint16>(b + at);
            const quint8 flags = b[at + 2];
            // For example, flags 0x0C give a header of 3 + 2 + 4 = 9 bytes.
            const qsizetype header = 3 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
            if (at + header > body.size()) {
                lost_ = true;
                return;
            }
            qsizetype field = at + 3;
            tail_left_ = 0;
            if (flags & 0x08) {
                // Each formatting run takes 4 bytes after the characters.
                tail_left_ += 4 * qint64(qFromLittleEndian<quint16>(b + field));
                field += 2;
            }
            if (flags & 0x04) tail_left_ += qFromLittleEndian<quint32>(b + field);
            at += header;
            wide_ = flags & 0x01;
            chars_left_ = count;
            crossings_ = 0;
            text_.clear();
            in_string_ = true;
            --strings_left_;
        }
        const int width = wide_ ? 2 : 1;
        // Only whole characters are taken from this body.
        const qint64 chars = std::min<qint64>(chars_left_, (body.size() - at) / width);
        if (keep_) {
            // Characters of 8 bits are the low bytes of UTF-16 ones.
            for (qint64 i = 0; i < chars; ++i)
                text_ += QChar(wide_ ? qFromLittleEndian<quint16>(b + at + 2 * i) : char16_t(b[at + i]));
        }
        chars_left_ -= chars;
        at += chars * width;
        if (chars_left_ > 0) return;  // carried on in the next record
        // A tail that runs into the next record is skipped there from its first byte.
        // continuation() reads a width byte only while characters are left, never for a tail.
        const qint64 tail = std::min<qint64>(tail_left_, body.size() - at);
        tail_left_ -= tail;
        at += tail;
        if (tail_left_ > 0) return;
        in_string_ = false;
        if (keep_) texts_.push_back(std::exchange(text_, QString()));
    }
}

}  // namespace xls
