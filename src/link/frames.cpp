/*
 * Builds and reads the controller's byte frames, plus the direct-link helpers around them.
 * build_frame fills a buffer the caller supplies, and make_frame wraps it in a QByteArray sized to
 * the data plus the nine overhead bytes. parse_reply scans received bytes for the first complete
 * reply. make_set_if lays out the 56-byte address datagram. plan_direct_link picks an adapter and
 * derives the controller and broadcast addresses through parse_ipv4 and format_ipv4.
 */
#include "link/frames.h"

#include <QStringList>

namespace ledlink {

// An empty range gives 0, so a frame without data ends in a 0 check byte.
std::uint8_t xor_check(const std::uint8_t* data, int n) {
    std::uint8_t x = 0;
    for (int i = 0; i < n; ++i) x ^= data[i];
    return x;
}

int build_frame(std::uint8_t* buf, const command_bytes& cmd, const std::uint8_t* data, int n) {
    // The length has to fit the two length bytes; nothing is written to buf when it does not.
    if (n < 0 || n > max_frame_data) return -1;
    buf[0] = 0x55;
    buf[1] = 0xAA;
    for (int i = 0; i < 4; ++i) buf[2 + i] = cmd[i];
    // The length goes high byte first: n = 300 gives 01 2C.
    buf[6] = std::uint8_t(n >> 8);
    buf[7] = std::uint8_t(n & 0xFF);
    for (int i = 0; i < n; ++i) buf[8 + i] = data[i];
    // Only the data is checked, not the lead-in, command or length. With n = 1 the check lands in
    // buf[9] and 10 is returned.
    buf[8 + n] = xor_check(buf + 8, n);
    return n + frame_overhead;
}

QByteArray make_frame(const command_bytes& cmd, const QByteArray& data) {
    QByteArray out(data.size() + frame_overhead, '\0');
    const int n = build_frame(reinterpret_cast<std::uint8_t*>(out.data()), cmd,
                              reinterpret_cast<const std::uint8_t*>(data.constData()), int(data.size()));
    // Data that is too long yields an empty array rather than a partial frame.
    if (n < 0) return QByteArray();
    return out;
}

QByteArray make_frame(const command_bytes& cmd, std::uint8_t data_byte) {
    return make_frame(cmd, QByteArray(1, char(data_byte)));
}

QByteArray settings_send_buffer(int size) {
    QByteArray buf(size, '\0');
    static const char text[] = "12345678LED_GUI";
    // Copies at most size bytes and stops at the text's terminator, so every byte after the
    // fifteen characters stays zero.
    for (int i = 0; i < size && text[i]; ++i) buf[i] = text[i];
    return buf;
}

std::optional<dcc_reply> parse_reply(const QByteArray& bytes, int* consumed) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const int size = int(bytes.size());
    // Each candidate start needs two bytes for the lead-in; bytes before the first lead-in are
    // skipped.
    for (int start = 0; start + 1 < size; ++start) {
        if (p[start] != 0x55 || p[start + 1] != 0xAA) continue;
        // The first lead-in found decides the result. If its header or data is not all present
        // yet, the result is empty even when a later lead-in follows, and the caller has to wait
        // for more bytes.
        if (start + 6 > size) return std::nullopt;
        const int n = (p[start + 4] << 8) | p[start + 5];
        if (start + 7 + n > size) return std::nullopt;
        dcc_reply r;
        r.b2 = p[start + 2];
        r.b3 = p[start + 3];
        r.data = bytes.mid(start + 6, n);
        // A bad check still returns the reply; check_ok tells the caller.
        r.check_ok = xor_check(p + start + 6, n) == p[start + 6 + n];
        // Skipped bytes count too: two junk bytes before a reply with n = 3 give 2 + 7 + 3 = 12.
        if (consumed) *consumed = start + 7 + n;
        return r;
    }
    return std::nullopt;
}

QByteArray make_set_if(const QString& controller_address, const QString& mask, const QString& gateway) {
    // Fields at offsets 0, 8, 24 and 40, sized 8, 16, 16 and 16, fill the 56 bytes exactly. Text
    // longer than its field minus one is cut, and unused bytes stay zero.
    QByteArray d(set_if_size, '\0');
    auto put = [&d](int offset, int size, const QByteArray& text) {
        // Room for the terminating NUL is kept.
        const int n = std::min<int>(int(text.size()), size - 1);
        for (int i = 0; i < n; ++i) d[offset + i] = text[i];
    };
    put(0, 8, "set_if");
    put(8, 16, controller_address.toLatin1());
    put(24, 16, mask.toLatin1());
    put(40, 16, gateway.toLatin1());
    return d;
}

std::optional<std::uint32_t> parse_ipv4(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4) return std::nullopt;
    std::uint32_t v = 0;
    for (const QString& part : parts) {
        // Each part is one to three decimal digits in 0..255. The digit check below also rejects
        // characters, such as a sign, that toInt could accept.
        if (part.isEmpty() || part.size() > 3) return std::nullopt;
        bool ok = false;
        const int octet = part.toInt(&ok, 10);
        if (!ok || octet < 0 || octet > 255) return std::nullopt;
        for (QChar c : part)
            if (!c.isDigit()) return std::nullopt;
        v = (v << 8) | std::uint32_t(octet);
    }
    return v;
}

QString format_ipv4(std::uint32_t v) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(QString::number(v >> 24), QString::number((v >> 16) & 0xFF), QString::number((v >> 8) & 0xFF),
             QString::number(v & 0xFF));
}

direct_link_plan plan_direct_link(const QList<adapter_entry>& adapters) {
    direct_link_plan plan;
    bool found = false;
    for (const adapter_entry& a : adapters) {
        // When there are several adapters, a later Ethernet one overrides an earlier pick. A
        // wireless one is taken only until an Ethernet adapter with a non-zero address has been
        // seen.
        if (a.type == 6) {
            plan.pc_address = a.address;
            plan.mask = a.mask;
            if (a.address != QLatin1String("0.0.0.0")) found = true;
        } else if (a.type == 71 && !found) {
            plan.pc_address = a.address;
            plan.mask = a.mask;
        }
    }
    const auto address = parse_ipv4(plan.pc_address);
    const auto mask = parse_ipv4(plan.mask);
    if (!address || !mask) return plan;
    plan.broadcast = format_ipv4((*address & *mask) | ~*mask);
    const std::uint32_t last = *address & 0xFF;
    // The upper three octets are kept whatever the mask, and the controller takes a neighbouring
    // host number. For example, .10 gives .9, while .0, .1 and .2 give .1, .2 and .3.
    const std::uint32_t controller = (*address & 0xFFFFFF00u) | (last > 2 ? last - 1 : last + 1);
    plan.controller_address = format_ipv4(controller);
    plan.valid = true;
    return plan;
}

}  // namespace ledlink
