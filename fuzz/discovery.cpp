// Answers to a controller search and to the program read-back, as the search
// dialog gets them: the first byte picks whether the rest is what a serial
// probe collected, a datagram on the reply port, or the read-back buffer. A
// row found is adopted into a screen record as the dialog's button does it.
// What the reader promises (texts inside their fields and free of control
// characters, a frame whole within the bytes, an adopted size inside the
// screen limits) is checked as well as the absence of sanitizer reports.
#include "fuzz_support.h"

#include "link/discovery.h"
#include "link/search_record.h"
#include "model/Struct.h"
#include "model/projectfile/project_file.h"

#include <cstdlib>

namespace {

void expect(bool ok) {
    if (!ok) std::abort();
}

bool plain_text(const QString& s, int limit) {
    if (s.size() > limit) return false;
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

QString type_names(int id) { return id == 161 ? QStringLiteral("KT-R5") : QString(); }

void adopt(const discovery::search_row& row) {
    expect(row.columns.size() == 11);
    control_card_struct card;
    discovery::point_link_at(card, row);
    const discovery::adopt_result r = discovery::adopt_row(card, row);
    if (r.kind == discovery::adopt_result::adopted) {
        expect(card.Screen_Width >= discovery::min_side && card.Screen_Width <= discovery::max_width);
        expect(card.Screen_Height >= discovery::min_side && card.Screen_Height <= discovery::max_height);
        expect(is_plain_file_name(card.Screen_Type));
        expect(card.Screen_Color <= 2 && card.Screen_Oe <= 2 && card.Screen_Da <= 2);
    } else {
        expect(!r.message().isEmpty());
    }
    expect(discovery::adopted_summary_rows(card, discovery::built_in_texts()).size() == 3);
}

void check_identity(const discovery::search_row& row, int name_limit) {
    expect(plain_text(row.caption, name_limit));
    expect(plain_text(row.column(9), 64));      // scan type
    expect(plain_text(row.column(10), 4 + 3));  // four characters and their dots
    expect(plain_text(row.column(11), 3 * 8));  // three words in hexadecimal
}

void serial_reply(const QByteArray& received) {
    const std::optional<int> start = discovery::find_identity_frame(received);
    if (!start) return;
    expect(*start >= 0 && *start + 6 + discovery::min_data_length + 1 <= received.size());
    expect(std::uint8_t(received[*start]) == 0x55 && std::uint8_t(received[*start + 1]) == 0xAA);
    if (!discovery::frame_check_ok(received, *start)) return;
    const discovery::controller_identity id = discovery::read_identity_frame(received, *start);
    const discovery::search_row row = discovery::make_row(id, discovery::serial_row, type_names(id.type_id),
                                                          QStringLiteral("COM3"), discovery::built_in_texts());
    check_identity(row, discovery::serial_name_limit);
    adopt(row);
}

void datagram(const QByteArray& bytes) {
    const auto row =
        discovery::network_row_from(bytes, QStringLiteral("127.0.0.9"), type_names, discovery::built_in_texts());
    expect(row.has_value() == (bytes.size() >= discovery::record_size));
    if (!row) return;
    check_identity(*row, discovery::network_name_limit);
    adopt(*row);
}

// The buffer the read-back fills: receive_buffer_size bytes, count of them
// received; and the same bytes with a count that claims more than is there.
void read_back(const QByteArray& bytes) {
    QByteArray buffer(discovery::receive_buffer_size, '\0');
    const int count = int(qMin<qsizetype>(bytes.size(), buffer.size()));
    buffer.replace(0, count, bytes.left(count));
    const QStringList lines = discovery::program_info_lines(buffer, count);
    expect(lines.size() >= 1 && lines.size() <= 3);
    if (lines.size() == 3) {
        expect(plain_text(lines[0], 18 + 11));
        expect(plain_text(lines[1], 6 + 16));
        expect(plain_text(lines[2], 12 + 32));
    }
    discovery::program_info_lines(bytes, discovery::receive_buffer_size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    if (size == 0) return 0;
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        serial_reply(bytes);
        break;
    case 1:
        datagram(bytes);
        break;
    default:
        read_back(bytes);
        break;
    }
    return 0;
}
