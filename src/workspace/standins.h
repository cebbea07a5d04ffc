#pragma once
// A stand-in for the attribute panel: it takes that window's place in the
// main window's bottom dock until the panel itself is registered in its
// stead, and answers the screen tree and the canvas as the panel will: it
// keeps the loading guard, the page shown and the geometry values, and its
// geometry spins limit, store and move the current region as the panel's do.
#include <QWidget>

#include "attribute_port.h"

class QLabel;

class standin_attribute_window : public QWidget, public AttributePanelPort {
    Q_OBJECT
public:
    explicit standin_attribute_window(QWidget* parent = nullptr);

    // The size boxes show the screen's size; nothing is stored.
    void show_screen_size(int width, int height) override {
        spins_[int(geometry_field::width)] = width;
        spins_[int(geometry_field::height)] = height;
    }
    int loading_flag() const override { return loading_flag_; }
    void set_loading_flag(int value) override { loading_flag_ = value; }
    void show_item_name(const QString& text) override;
    void set_geometry_edits_enabled(bool on) override { geometry_enabled_ = on; }
    void set_geometry_spin(geometry_field field, int value) override;
    int geometry_spin(geometry_field field) const override { return spins_[int(field)]; }
    void stop_key_timer() override {}
    void commit_subtitle_editor() override {}
    void load_subtitle_editor(const window_struct*) override {}
    void show_page(int index) override;
    void show_region_border_group(bool on) override { region_border_shown_ = on; }
    void set_program_border_group_enabled(bool on) override { program_border_enabled_ = on; }
    void fill_screen_summary(const QStringList& rows) override;
    // The stand-in has no colour lists and no border choice.
    void set_colour_lists(const QStringList&) override {}
    void set_rb_frame_db_enabled(bool) override {}
    void fill_program_page(program_struct*) override {}
    void load_region_border(window_struct*) override {}
    void load_region_page(int type) override { loaded_type_ = type; }

    // What the tree and the canvas asked for last.
    int page() const { return page_; }
    int loaded_type() const { return loaded_type_; }
    QString item_name() const { return item_name_; }
    QStringList summary() const { return summary_; }
    bool geometry_enabled() const { return geometry_enabled_; }
    bool region_border_shown() const { return region_border_shown_; }
    bool program_border_enabled() const { return program_border_enabled_; }

private:
    QLabel* label_ = nullptr;
    int loading_flag_ = 0;
    int spins_[4] = {0, 0, 50, 50};
    int page_ = 0;
    int loaded_type_ = -1;
    QString item_name_;
    QStringList summary_{QString(), QString(), QString(), QString()};
    bool geometry_enabled_ = true;
    bool region_border_shown_ = false;
    bool program_border_enabled_ = false;
};
