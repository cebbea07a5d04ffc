#pragma once
// Walking a parsed document's elements and attributes without a call into
// pugixml per step.
//
// Every accessor of pugixml's handles is a call into the shared library (a
// step to the next attribute or sibling is two calls behind a stack check).
// A project file has some ten thousand attributes, and those calls took
// more time than everything the reader does with what they return. The
// library's node and attribute records have the layout mirrored below in
// the versions we build with; it is checked against the library's own
// answers once, on a small document, and where it does not match (another
// version, a compact build) every step goes through the calls as before.
#include <pugixml.hpp>

#include <bit>
#include <cstdint>
#include <type_traits>

namespace pf::xml_view {

struct attribute_record {
    std::uintptr_t header;
    char* name;
    char* value;
    attribute_record* prev_attribute_c;
    attribute_record* next_attribute;
};

struct node_record {
    std::uintptr_t header;  // the node type in the low four bits
    char* name;
    char* value;
    node_record* parent;
    node_record* first_child;
    node_record* prev_sibling_c;
    node_record* next_sibling;
    attribute_record* first_attribute;
};

static_assert(sizeof(pugi::xml_node) == sizeof(node_record*) && std::is_trivially_copyable_v<pugi::xml_node>);
static_assert(sizeof(pugi::xml_attribute) == sizeof(attribute_record*) &&
              std::is_trivially_copyable_v<pugi::xml_attribute>);

// Whether the records may be read in place: the layout matched and no
// test asked for the calls.
bool direct();

// While one lives, on its thread, every walk goes through pugixml's calls
// (the tests read files both ways).
class through_calls {
public:
    through_calls();
    ~through_calls();
    through_calls(const through_calls&) = delete;
    through_calls& operator=(const through_calls&) = delete;

private:
    bool saved_;
};

inline node_record* record_of(const pugi::xml_node& n) { return std::bit_cast<node_record*>(n); }
inline pugi::xml_node handle_of(node_record* r) { return std::bit_cast<pugi::xml_node>(r); }

// f(name, value) for each attribute of the element, in document order; a
// missing name or value is "".
template <typename F> void for_each_attribute(const pugi::xml_node& element, F&& f) {
    if (direct()) {
        const node_record* n = record_of(element);
        if (!n) return;
        for (const attribute_record* a = n->first_attribute; a; a = a->next_attribute)
            f(static_cast<const char*>(a->name ? a->name : ""), static_cast<const char*>(a->value ? a->value : ""));
        return;
    }
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) f(a.name(), a.value());
}

// f(child) for each child element (other kinds of child are passed over).
template <typename F> void for_each_element(const pugi::xml_node& parent, F&& f) {
    if (direct()) {
        const node_record* n = record_of(parent);
        if (!n) return;
        for (node_record* c = n->first_child; c; c = c->next_sibling)
            if (pugi::xml_node_type(c->header & 15) == pugi::node_element) f(handle_of(c));
        return;
    }
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) f(c);
}

// The first child element; a null node when there is none.
pugi::xml_node first_element_or_null(const pugi::xml_node& parent);

}  // namespace pf::xml_view
