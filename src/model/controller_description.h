#pragma once
// "led.ctl", the controller description next to the program: the controller
// types, what each can do, and the type ids. Read only, and opened anew for
// every read, so an edited file is seen at once.
//
// Limits: at most 3 colour modes (single, two, three colours) with height steps
// 0..64 (16 pixels each). A count read from the file ([TYPE] "c") bounds
// nothing beyond the keys the file holds: a huge count costs no more than the
// keys present. Missing keys and text that is not a number give the defaults
// of new_type_capabilities(); a type without a section of its own offers
// nothing and has the limits 6 and 3. A type or module name holding a NUL
// byte is refused: skipped in the type list, the default where one is read.
#include <QString>
#include <QStringList>
#include <array>

struct control_card_struct;
struct screen_struct;

namespace ledctl {

constexpr int colour_mode_limit = 3;
constexpr int height_steps = 65;  // steps 0..64, height 16 * step
constexpr int height_step_pixels = 16;

// Link mask bits ("w").
constexpr int link_serial = 1;
constexpr int link_network = 2;
constexpr int link_gprs = 4;
constexpr int link_usb = 8;

struct type_capabilities {
    int colour_mode_count = 0;  // "c" as read (may exceed 3; only 3 exist)
    // Largest width per mode and step; 0 where the step is not offered.
    std::array<std::array<int, height_steps>, colour_mode_limit> widths{};
    int link_mask = 0;     // "w"
    int max_programs = 6;  // "prg"
    int max_regions = 3;   // "p"
    int region_mask = 0;   // "t"

    // The modes the dialog lists: min(colour_mode_count, 3), never below 0.
    int offered_modes() const;
};

class controller_description {
public:
    // Default: "led.ctl" in the program's folder.
    controller_description();
    explicit controller_description(QString path);

    const QString& path() const { return path_; }
    bool exists() const;

    // [TYPE] "0".."c-1" in that order, empty names skipped.
    QStringList type_names() const;
    type_capabilities capabilities(const QString& type_name) const;
    // The type's "t" alone (0 when missing).
    int region_mask(const QString& type_name) const;
    // [TYPE] "default" and "default moudle".
    QString default_type() const;
    QString default_module() const;
    // [ID] by decimal id; `unknown` when the id is not listed.
    QString type_name_for_id(int id, const QString& unknown) const;
    // [ID] by type name; `def` when the name is not listed.
    int type_id_for_name(const QString& type_name, int def) const;

private:
    QString path_;
};

// Fills the controller-record fields a new screen takes from the file
// (type, its id, module type, polarities); nothing when the file is missing.
void apply_new_screen_defaults(const controller_description& file, control_card_struct& card);

// Copies a type's size tables and limits into a screen: the rows of the modes
// the type offers are rewritten, the others keep what they held.
void apply_type_capabilities(const type_capabilities& caps, control_card_struct& card, screen_struct* screen);

// Largest width at height h in mode m: the width of the first step whose
// stored height is at least h; 0 when none matches or m is outside 0..2.
int largest_width_for_height(const control_card_struct& card, int mode, int h);
// Largest stored height of mode m (0 when none or m outside 0..2).
int largest_height(const control_card_struct& card, int mode);

}  // namespace ledctl
