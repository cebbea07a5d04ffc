#pragma once
// The Attribute child of a Panel: the settings of a region whose type has no
// file list, read into the region by its type. Absent attributes keep the
// region's values (the dial's groups excepted: an absent group clears its
// bytes); a value that does not convert throws pf::ReadError, leaving what
// was read before it.
#include <pugixml.hpp>

struct window_struct;

namespace pf {

// type: a region type other than image/text and subtitle, 0..10; other types
// read nothing.
void read_region_attributes(const pugi::xml_node& attribute, window_struct* w, int type);

}  // namespace pf
