#pragma once
// TForm4, the screen canvas: a black window the size of the current screen (each side
// bounded to 1..8192 pixels) with the current program's border around its
// edge and, on its content area sbx_panel, one region panel per region of the
// current program, taken from a fixed pool of 32. Here the operator selects,
// moves, resizes, aligns, maximises and stretches regions; every geometry
// change ends in the region's fields and the attribute panel's spins.
//
// A program with more regions than the pool shows the first 32; the region
// commands refuse the 33rd. A panel that goes back to the pool clears its
// region's pointer to it, so no region ever points at another's panel.
#include <QWidget>
#include <array>

#include "link/screen_ui.h"
#include "model/Struct.h"

namespace Ui {
class TForm4;
}
class QTimer;
class QKeyEvent;
class picture_box;
class TScrollBoxEx;
class TForm2;
class AttributePanelPort;

class TForm4 : public QWidget, public screen_canvas_sink {
    Q_OBJECT
public:
    static constexpr int kPoolSize = 32;

    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    void set_tree(TForm2* tree) { tree_ = tree; }
    void set_attribute_panel(AttributePanelPort* panel) { attr_ = panel; }

    picture_box* img_top() const;
    QWidget* sbx_panel() const;
    QTimer* tmr_play = nullptr;
    int panels_resized = 0;
    int loading_flag = 0;  // 85 while panels are rebound
    int border_phase() const { return border_phase_; }

    TScrollBoxEx* pool_panel(int k) const;
    // The panel a region is bound to, or null.
    TScrollBoxEx* panel_of(const window_struct* region) const;
    int full_rebinds() const { return full_rebinds_; }

    // Gives the current region of the screen's current program the first free
    // panel; false with nothing changed without one.
    bool bind_region_panel(screen_struct* screen);
    void rebind_region_panels(bool hide_only);
    // sbx_panel inside the program's border, or the whole canvas.
    void place_panel_area(const program_struct* program);
    void set_screen_size(int width, int height);
    // The screen's size after its parameters changed: the canvas takes it
    // and lays itself out again even when the size stayed.
    void resize_canvas(int width, int height) override;
    // Moves a region's panel to the region's fields and selects it.
    void place_region_panel(window_struct* region);
    // Frees every panel without touching the regions (the model was dropped).
    void forget_regions();

signals:
    // The Delete key: the main window's delete command.
    void delete_requested();

public slots:
    void select_region_panel(TScrollBoxEx* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void show_region_panel_size(TScrollBoxEx* sender);
    void store_region_panel_geometry();
    void sbx_panelMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void sbx_panelDblClick();
    void sbx_panelResize() override;
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void FormKeyUp();
    void N10Click();
    void N12Click();
    void N13Click();
    void N14Click();
    void N15Click();
    void stretch_region(unsigned mask);
    void tmr_playTimer();
    void FormDeactivate();
    void FormResize();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class pool_slot;
    pool_slot* slot_of(const window_struct* region) const;
    program_struct* current_program_with_region() const;
    void align(int side);
    void set_spins_unguarded(const window_struct* region, std::initializer_list<int> fields);
    bool start_window_drag(QObject* source, QEvent* e);
    void hide_hint();
    static int border_width_of(const program_struct* program);  // 0 without a border
    // Clears the border strip unless what it holds is a border of `width`.
    void keep_border_of_width(int width);

    Ui::TForm4* ui;
    std::array<pool_slot*, kPoolSize> pool_{};
    TForm2* tree_ = nullptr;
    AttributePanelPort* attr_ = nullptr;
    QWidget* watched_viewport_ = nullptr;
    int border_phase_ = 0;
    int drawn_border_width_ = 0;  // of the border in img_top's bitmap, 0 for none
    int full_rebinds_ = 0;
    bool window_drag_ = false;
    QPoint window_drag_offset_;
};

extern TForm4* Form4;

// Lets pending paints and timers run in the middle of a tree or canvas
// handler; input waits until the handler ends. Nothing runs while a project
// is read.
void run_pending_messages();
