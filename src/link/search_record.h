#pragma once
// What the search dialog does to the current screen's controller record:
// pointing its link at a found controller, adopting the controller's
// parameters, and the network fields that survive closing without adopting.
// Each function changes only the fields it names; a refused adoption changes
// nothing.
#include <QString>
#include <QStringList>

#include "link/discovery.h"

struct control_card_struct;

namespace discovery {

// Serial row: Screen_Mode 0 and Screen_Com = the port. Network row:
// Screen_Net_Mode 1, Screen_Mode 1 and Screen_IP = the address. The baud
// rate and the port number stay.
void point_link_at(control_card_struct& card, const search_row& row);

constexpr int min_side = 8;
constexpr int max_width = 4096;
constexpr int max_height = 512;

struct adopt_result {
    enum kind_t { adopted, bad_size, bad_scan_type } kind = adopted;
    int width = 0;
    int height = 0;
    QString message() const;  // empty when adopted
};

// Size (256 x 32 where a column is no number; 8..4096 x 8..512), type,
// both link addresses from column 3, baud "57600", the port number of a serial
// row (0 for a network row), the colour and polarities the controller
// reported, the scan type (only a plain file name) and the link mode. The
// record's name stays.
adopt_result adopt_row(control_card_struct& card, const search_row& row);

// Rows 0..2 of the attribute panel's screen summary after adopting: the
// type, "%d*%d , %s" with the colour text of Screen_Color mod 3, and
// "%s , Baud rate %s" (serial) or the address (network).
QStringList adopted_summary_rows(const control_card_struct& card, const display_texts& texts);

// The controller's own network settings and its relay server, as the network
// configuration dialog edits them.
void copy_network_fields(const control_card_struct& from, control_card_struct& to);

}  // namespace discovery
