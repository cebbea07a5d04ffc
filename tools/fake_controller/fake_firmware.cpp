// The fake controller's side of the program updates and font downloads: it
// puts the blocks back together, undoes the scrambling of the scrambled
// update, and keeps the installed program's description for the read-back.
#include <QMutexLocker>

#include "fake_controller.h"
#include "fake_identity.h"

namespace fake {

namespace {

// The key tables are the first 2048 bytes of what set_firmware_key is given; a shorter input keeps
// what there is, and finish_scrambled then needs at least 1535 of them.
constexpr int header_bytes = 2048;

std::uint8_t u8(const QByteArray& b, int i) { return std::uint8_t(b[i]); }

// Undoes what the sender did to block n: the mask byte first, then the two
// halves with the key tables, advancing the running index j as it did.
QByteArray unscramble(QByteArray d, int n, const QByteArray& key, const QByteArray& table, int& j) {
    const int len = int(d.size());
    // The mask byte depends on the first table byte and the block number: with table[0] = 10 and
    // block 3 it is table[269]. The largest index, 256 + 255 + 511, stays inside the 1024-byte
    // table.
    const std::uint8_t m = u8(table, 256 + u8(table, 0) + n % 512);
    for (char& c : d) c = char(std::uint8_t(c) ^ m);
    // The first 512 bytes take key bytes from 768 + k on; with k and i at their largest the index
    // reaches 1534, and the second half's 256 + k + i reaches the same at i = 1023.
    int k = u8(key, 512 + j);
    for (int i = 0; i < len && i < 512; ++i) d[i] = char(u8(d, i) ^ u8(key, 768 + k + i));
    // j runs on from block to block, so blocks must be undone in order starting from j = 0: a
    // 1024-byte block moves it twice, a block of 512 bytes or fewer once.
    j = (j + 1) & 0xFF;
    if (len > 512) {
        k = u8(key, 512 + j);
        for (int i = 512; i < len; ++i) d[i] = char(u8(d, i) ^ u8(key, 256 + k + i));
        j = (j + 1) & 0xFF;
    }
    return d;
}

// Blocks 0..k in order, all of the full size but the last, which is shorter
// (maybe empty); the fault's text, or empty.
QString block_fault(const QMap<int, QByteArray>& blocks, int full) {
    if (blocks.isEmpty()) return QStringLiteral("no blocks");
    int expect = 0;
    for (auto it = blocks.begin(); it != blocks.end(); ++it, ++expect) {
        if (it.key() != expect) return QStringLiteral("block %1 missing").arg(expect);
        const bool last = std::next(it) == blocks.end();
        // The last block must be strictly shorter than full, so 2500 bytes in 1024-byte blocks go
        // as 1024, 1024 and 452, and exactly 2048 bytes need an empty third block.
        if (last ? it.value().size() >= full : it.value().size() != full)
            return QStringLiteral("block %1 of %2 bytes")
                .arg(QString::number(it.key()), QString::number(it.value().size()));
    }
    return QString();
}

QByteArray joined(const QMap<int, QByteArray>& blocks) {
    QByteArray all;
    // QMap walks its keys in ascending order, so the blocks join in block order whatever order
    // they arrived in.
    for (const QByteArray& b : blocks) all += b;
    return all;
}

}  // namespace

void FakeController::set_firmware_key(const QByteArray& header) {
    QMutexLocker lock(&mutex_);
    firmware_.key = header.left(header_bytes);
}

QByteArray FakeController::scrambled_program() const {
    QMutexLocker lock(&mutex_);
    return firmware_.scrambled_body;
}

QByteArray FakeController::scrambled_head() const {
    QMutexLocker lock(&mutex_);
    return firmware_.scrambled_head;
}

QByteArray FakeController::flash_program() const {
    QMutexLocker lock(&mutex_);
    return firmware_.flash_program;
}

QByteArray FakeController::font(std::uint8_t kind) const {
    QMutexLocker lock(&mutex_);
    return joined(firmware_.fonts.value(kind));
}

QByteArray FakeController::installed_reply() const {
    QMutexLocker lock(&mutex_);
    const QByteArray& h = firmware_.installed;
    // Offsets 21 to 79 hold the type name, version and date, so 80 bytes are needed; with fewer
    // the reply is empty and answer_query turns to its default reply.
    if (h.size() < 80) return QByteArray();
    return program_info_frame(h.mid(21, 11), h.mid(32, 16), h.mid(48, 32));
}

// Takes the frames of the updates and downloads; false for any other frame.
// Sizes and check bytes were checked by the caller.
bool FakeController::handle_firmware(const frame_record& f) {
    const std::uint8_t c0 = f.cmd[0];
    if (c0 != 0xB0 && c0 != 0xB1 && c0 != 0xB2 && c0 != 0xB3 && c0 != 0xC0 && c0 != 0xC2) return false;
    const int n = (f.cmd[2] << 8) | f.cmd[3];
    const int size = int(f.data.size());
    QString line;
    QString fault;
    {
        QMutexLocker lock(&mutex_);
        firmware_state& s = firmware_;
        auto take_block = [&](QMap<int, QByteArray>& blocks, const char* what) {
            // Block 0 starts a new run and forgets the previous one. A block number already held
            // replaces its bytes without a fault, while a skipped number is faulted but still
            // kept.
            if (n == 0) blocks.clear();
            if (!blocks.contains(n) && n != blocks.size())
                fault = QStringLiteral("%1 block %2 out of order").arg(QLatin1String(what), QString::number(n));
            blocks.insert(n, f.data);
            line = QStringLiteral("%1 block %2 %3").arg(QLatin1String(what), QString::number(n), QString::number(size));
        };
        if (c0 == 0xB1 && f.cmd[1] == 0x00) {
            s.started = true;
            s.table.clear();
            s.scrambled.clear();
            line = QStringLiteral("firmware start");
        } else if (c0 == 0xB1 && f.cmd[1] == 0x01) {
            if (!s.started) fault = QStringLiteral("firmware mask table before the start frame");
            for (char v : f.data)
                if (std::uint8_t(v) > 254) fault = QStringLiteral("firmware mask table value above 254");
            s.table = f.data;
            line = QStringLiteral("firmware table");
        } else if (c0 == 0xB0) {
            if (s.table.size() != 1024) fault = QStringLiteral("firmware block before the mask table");
            take_block(s.scrambled, "firmware");
        } else if (c0 == 0xB1 && f.cmd[1] == 0x03) {
            line = QStringLiteral("firmware end");
        } else if (c0 == 0xB2) {
            // An announcement only counts if it comes after flash block 0, which clears it.
            if (n == 0) s.announced = false;
            take_block(s.flash, "flash");
        } else if (c0 == 0xB3 && f.cmd[1] == 0x00) {
            // The 19 bytes include the string literal's terminating zero, so the text must be
            // followed by a zero byte.
            s.announced = size == 512 && f.data.startsWith(QByteArray("Update Firmware!!!", 19));
            if (!s.announced) fault = QStringLiteral("flash announcement without its text");
            line = QStringLiteral("flash announce");
        } else if (c0 == 0xB3 && f.cmd[1] >= 0x04 && f.cmd[1] <= 0x07) {
            s.quarters[f.cmd[1] - 0x04] = f.data;
            line = QStringLiteral("flash header %1").arg(f.cmd[1] - 0x04);
        } else if (c0 == 0xB3 && f.cmd[1] == 0x08) {
            line = QStringLiteral("flash end");
        } else if (c0 == 0xC0 || c0 == 0xC2) {
            take_block(s.fonts[c0], c0 == 0xC0 ? "font c0" : "font c2");
        }
    }
    // The error, the finishing and the record happen after the lock is released, since
    // finish_scrambled and finish_flash take the same mutex. The line is recorded last so that a
    // listener of "flash end" or "firmware end" already reads the new result.
    if (!fault.isEmpty()) error(fault);
    if (c0 == 0xB1 && f.cmd[1] == 0x03) finish_scrambled(f.data);
    if (c0 == 0xB3 && f.cmd[1] == 0x08) finish_flash();
    if (!line.isEmpty()) record(line);
    return true;
}

void FakeController::finish_scrambled(const QByteArray& head) {
    QString fault;
    {
        QMutexLocker lock(&mutex_);
        firmware_state& s = firmware_;
        // Later checks overwrite earlier faults, so a missing mask table is reported in place of a
        // block fault.
        fault = block_fault(s.scrambled, 1024);
        if (s.key.size() < 1535) fault = QStringLiteral("no key tables to undo the scrambling");
        if (s.table.size() != 1024) fault = QStringLiteral("no mask table");
        if (fault.isEmpty()) {
            QByteArray body;
            int j = 0;
            for (auto it = s.scrambled.begin(); it != s.scrambled.end(); ++it)
                body += unscramble(it.value(), it.key(), s.key, s.table, j);
            s.scrambled_body = body;
            s.scrambled_head = head;
            // The installed description starts as the first 256 key bytes with the end frame's
            // data laid over its start; a head longer than 256 bytes replaces them all.
            s.installed = s.key.left(256);
            s.installed.replace(0, head.size(), head);
        }
        // The start flag is dropped even on a fault, and a failed end leaves the previous body and
        // head in place.
        s.started = false;
    }
    if (!fault.isEmpty()) error(QStringLiteral("firmware end: ") + fault);
}

void FakeController::finish_flash() {
    QString fault;
    {
        QMutexLocker lock(&mutex_);
        firmware_state& s = firmware_;
        fault = block_fault(s.flash, 512);
        if (!s.announced) fault = QStringLiteral("no announcement");
        QByteArray header;
        for (const QByteArray& q : s.quarters) {
            if (q.size() != 512) fault = QStringLiteral("header quarter missing");
            header += q;
        }
        if (fault.isEmpty()) {
            // The four 512-byte quarters make a 2048-byte header, which goes first, followed by
            // the blocks in order.
            s.flash_program = header + joined(s.flash);
            s.installed = header;
        }
        // Quarters and the announcement are cleared whatever the outcome, so each update must send
        // them again.
        for (QByteArray& q : s.quarters) q.clear();
        s.announced = false;
    }
    if (!fault.isEmpty()) error(QStringLiteral("flash end: ") + fault);
}

}  // namespace fake
