/*
 * Decides once whether pugixml's node and attribute records can be read in place, by comparing
 * every field the walks use with the library's own accessors on a small parsed document. direct()
 * caches that answer and combines it with a per-thread flag that through_calls raises for its
 * lifetime.
 */
#include "xml_view.h"

namespace pf::xml_view {

namespace {

// Per thread, so a guard on one thread leaves the other threads reading records directly.
thread_local bool calls_forced = false;

bool same_attribute(const pugi::xml_attribute& a, const attribute_record* r) {
    return r == std::bit_cast<attribute_record*>(a) && r->name == a.name() && r->value == a.value() &&
           r->next_attribute == std::bit_cast<attribute_record*>(a.next_attribute());
}

bool same_node(const pugi::xml_node& n, const node_record* r) {
    if (r != record_of(n) || !r) return false;
    // The node type sits in the low four bits of the header.
    if (pugi::xml_node_type(r->header & 15) != n.type()) return false;
    if (n.type() == pugi::node_element && r->name != n.name()) return false;
    if (n.type() == pugi::node_pcdata && r->value != n.value()) return false;
    return r->first_child == record_of(n.first_child()) && r->next_sibling == record_of(n.next_sibling()) &&
           r->parent == record_of(n.parent()) &&
           r->first_attribute == std::bit_cast<attribute_record*>(n.first_attribute());
}

// Every field the walks read, on a document with each kind of step in it.
bool layout_matches_library() {
    pugi::xml_document doc;
    // Holds attributes, an empty element, a text node and a nested element, so every kind of link
    // the walks follow gets checked.
    static const char text[] = "<r a=\"1\" bb=\"22\"><c/>t<d e=\"3\"><f/></d></r>";
    if (!doc.load_string(text)) return false;
    const pugi::xml_node r = doc.document_element();
    const pugi::xml_node c = r.first_child(), t = c.next_sibling(), d = t.next_sibling(), f = d.first_child();
    for (const pugi::xml_node& n : {r, c, t, d, f})
        if (!same_node(n, record_of(n))) return false;
    for (pugi::xml_attribute a = r.first_attribute(); a; a = a.next_attribute())
        if (!same_attribute(a, std::bit_cast<attribute_record*>(a))) return false;
    return same_attribute(d.first_attribute(), record_of(d)->first_attribute) && !d.first_attribute().next_attribute();
}

}  // namespace

bool direct() {
    // Worked out on the first call only; later calls read the cached answer.
    static const bool matches = layout_matches_library();
    return matches && !calls_forced;
}

// Saving the old flag lets guards nest: the inner destructor restores true and the outer one
// restores false.
through_calls::through_calls() : saved_(calls_forced) { calls_forced = true; }
through_calls::~through_calls() { calls_forced = saved_; }

pugi::xml_node first_element_or_null(const pugi::xml_node& parent) {
    if (direct()) {
        const node_record* n = record_of(parent);
        if (!n) return pugi::xml_node();
        // Children that are not elements are skipped by their type bits, as in the call path
        // below.
        for (node_record* c = n->first_child; c; c = c->next_sibling)
            if (pugi::xml_node_type(c->header & 15) == pugi::node_element) return handle_of(c);
        return pugi::xml_node();
    }
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return c;
    return pugi::xml_node();
}

}  // namespace pf::xml_view
