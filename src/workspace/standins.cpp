// The stand-in for the attribute panel window.
#include "standins.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "display.h"
#include "model/Struct.h"
#include "widgets/plain_text.h"

standin_attribute_window::standin_attribute_window(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("属性"));
    resize(800, 224);
    auto* lay = new QVBoxLayout(this);
    label_ = plain_label(this, QStringLiteral("属性"));
    label_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lay->addWidget(label_);
}

void standin_attribute_window::show_item_name(const QString& text) {
    item_name_ = text;
    label_->setText(QStringLiteral("属性: %1").arg(text));
}

void standin_attribute_window::show_page(int index) { page_ = index; }

void standin_attribute_window::fill_screen_summary(const QStringList& rows) {
    // Takes at most the first four rows; rows that are missing keep their earlier text.
    for (int i = 0; i < rows.size() && i < 4; ++i) summary_[i] = rows[i];
}

void standin_attribute_window::set_geometry_spin(geometry_field field, int value) {
    // The spins' ranges: x and y 0..4095, width 0..4096, height 0..512.
    static const int top[4] = {4095, 4095, 4096, 512};
    // The value is clamped to the spin's range first, so a height of 600 becomes 512.
    value = std::clamp(value, 0, top[int(field)]);
    spins_[int(field)] = value;
    // While the loading flag is 85 the value is only shown, not stored in a region.
    if (loading_flag_ == 85) return;
    screen_struct* screen = current_screen();
    play_list_struct* list = screen ? screen->play_list : nullptr;
    // Only a current region of a program that has regions is changed; without one the spin keeps
    // the clamped value.
    program_struct* p = list && list->program_count > 0 ? list->current_program : nullptr;
    window_struct* w = p && p->region_count > 0 ? p->current_region : nullptr;
    if (!w) return;
    const int limited = limit_geometry_value(field, value, w, program_area(p, list->card));
    // The spin then shows the value limited to the program's area, which is also the value the
    // region stores.
    spins_[int(field)] = limited;
    store_geometry_value(w, field, limited);
    if (Form4) Form4->place_region_panel(w);
}
