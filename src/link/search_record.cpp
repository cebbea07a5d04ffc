/*
 * Writes what the search dialog found into a controller record. point_link_at only redirects the
 * link. adopt_row checks a row's size and scan type before writing any field, so a refused row
 * leaves the card as it was and its adopt_result carries the text to show. adopted_summary_rows
 * builds the summary rows from the adopted record, and copy_network_fields copies the network and
 * relay-server fields between records.
 */
#include "link/search_record.h"

#include "link/link_transport.h"
#include "link/screen_setup.h"
#include "model/Struct.h"
#include "model/message_text.h"
#include "model/projectfile/project_file.h"

namespace discovery {

void point_link_at(control_card_struct& card, const search_row& row) {
    // Any tag other than serial_row is handled as a network row.
    if (row.tag == serial_row) {
        card.Screen_Mode = 0;
        card.Screen_Com = row.column(3);
    } else {
        card.Screen_Net_Mode = 1;
        card.Screen_Mode = 1;
        card.Screen_IP = row.column(3);
    }
}

namespace {
// Each message has a language-file key, an English text and a Chinese text, handed to
// language_text_or.
constexpr message_text kScanTypeInvalid{"ScanTypeInvalid", "The scan type name is not valid; nothing was set!",
                                        u"扫描类型名称无效,设置失败!"};
constexpr message_text kScreenSizeWrong{"ScreenSizeWrong", "Wrong screen size [ %1 * %2 ]; nothing was set!",
                                        u"显示屏尺寸错误[ %1 * %2 ],设置失败!"};
}  // namespace

QString adopt_result::message() const {
    switch (kind) {
    case bad_size:
        // %1 and %2 take the refused width and height, e.g. 5000 and 32.
        return language_text_or(kScreenSizeWrong).arg(QString::number(width), QString::number(height));
    case bad_scan_type:
        return language_text_or(kScanTypeInvalid);
    case adopted:
        break;
    }
    // An adopted result has no message.
    return QString();
}

adopt_result adopt_row(control_card_struct& card, const search_row& row) {
    adopt_result r;
    bool ok = false;
    r.width = row.column(4).toInt(&ok);
    // A column that is not a number takes 256 for the width or 32 for the height, which then pass
    // the range check.
    if (!ok) r.width = 256;
    r.height = row.column(5).toInt(&ok);
    if (!ok) r.height = 32;
    // Example: width 4100 is above max_width 4096, so the row is refused before any field of the
    // card is written.
    if (r.width < min_side || r.width > max_width || r.height < min_side || r.height > max_height) {
        r.kind = adopt_result::bad_size;
        return r;
    }
    // The scan type names a file later on; a reply is nobody's word for that.
    const QString scan_type = row.column(9);
    if (!is_plain_file_name(scan_type)) {
        r.kind = adopt_result::bad_scan_type;
        return r;
    }
    // Column 3 is stored both as the port and as the address, whatever the row's tag.
    const QString where = row.column(3);
    card.Screen_Width = r.width;
    card.Screen_Height = r.height;
    card.Screen_Control = row.column(1);
    card.Screen_ComB = QStringLiteral("57600");
    card.Screen_Com = where;
    card.Screen_IP = where;
    // Only a serial row gets a port number parsed from column 3.
    card.com_port_number = row.tag == serial_row ? ledlink::port_number(where) : 0;
    card.Screen_Color = std::uint8_t(row.colour);
    card.Screen_Oe = std::uint8_t(row.oe);
    card.Screen_Da = std::uint8_t(row.da);
    card.Screen_Type = scan_type;
    // The row's tag is stored as the link mode as it stands.
    card.Screen_Mode = row.tag;
    return r;
}

QStringList adopted_summary_rows(const control_card_struct& card, const display_texts& texts) {
    // Mode 0 shows the port and baud rate; every other mode shows the address.
    const QString link = card.Screen_Mode == 0
                             ? QStringLiteral("%1 , Baud rate %2").arg(card.Screen_Com, card.Screen_ComB)
                             : card.Screen_IP;
    return {card.Screen_Control,
            screensetup::summary_size_row(card.Screen_Width, card.Screen_Height, texts.colours[card.Screen_Color % 3]),
            link};
}

namespace {
// A fold expression assigns each member through its member pointer, in the order given.
template <class... Field> void copy_fields(const control_card_struct& from, control_card_struct& to, Field... field) {
    ((to.*field = from.*field), ...);
}
}  // namespace

void copy_network_fields(const control_card_struct& from, control_card_struct& to) {
    using c = control_card_struct;
    // Only these thirteen fields are copied; every other field of `to` keeps its value.
    copy_fields(from, to, &c::Screen_dhcp, &c::Screen_Stitic_IP, &c::Screen_Stitic_GW, &c::Screen_Stitic_NM,
                &c::Screen_Stitic_Port, &c::Screen_Server_Used, &c::Screen_Server_Mode, &c::Screen_Server_IP,
                &c::Screen_Server_Domain, &c::Screen_Server_Port, &c::Screen_Server_Name, &c::Screen_Server_Password,
                &c::Screen_Server_Beattim);
}

}  // namespace discovery
