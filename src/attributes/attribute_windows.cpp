/*
 * Registers the attribute panel, the text editor and three table and spreadsheet dialogs with the
 * window creation table. Each registration gives an order number, a class name and a factory that
 * builds the window, stores it in its global pointer and returns it as a QWidget. The panel also
 * gets a caption loader, and its factory wires the panel to the canvas and the main window.
 */
#include "attribute_windows.h"

#include <QTimer>

#include "DocEdit.h"
#include "ImportXlsForm.h"
#include "NewTableForm.h"
#include "SplitTable.h"
#include "attribute.h"
#include "workspace/display.h"
#include "workspace/mainform.h"
#include "workspace/window_table.h"

namespace {

// The panel's requests to the screen canvas of this run; without a canvas
// they do nothing.
class screen_canvas_link : public attribute_canvas {
public:
    void place_panel_area(const program_struct* program) override {
        if (Form4) Form4->place_panel_area(program);
    }
    void enable_border_timer() override {
        if (Form4 && Form4->tmr_play) Form4->tmr_play->start();
    }
    void move_region_panel(window_struct* region) override {
        if (Form4) Form4->place_region_panel(region);
    }
};

}  // namespace

void register_attribute_windows() {
    register_window(
        3, QStringLiteral("TForm3"),
        [] {
            // Static, so the pointer handed to the panel outlives the factory call; it holds no
            // state and looks up Form4 on each request.
            static screen_canvas_link canvas;
            Form3 = new TForm3();
            Form3->set_canvas(&canvas);
            // The connection is made only if the main window already exists when the panel is
            // built.
            if (Form1) QObject::connect(Form3, &TForm3::screen_parameters_requested, Form1, &TForm1::N6Click);
            return static_cast<QWidget*>(Form3);
        },
        [](QWidget* w) {
            // The caption loader acts only when the widget it is given is a TForm3.
            if (auto* panel = qobject_cast<TForm3*>(w)) panel->load_captions();
        });
    // The text editor is never translated.
    register_window(7, QStringLiteral("TForm7"), [] {
        Form7 = new TForm7();
        if (Form3) QObject::connect(Form7, &TForm7::file_node_changed, Form3, &TForm3::load_file_grid);
        return static_cast<QWidget*>(Form7);
    });
    // The table and spreadsheet dialogs are never translated.
    register_window(20, QStringLiteral("TNewTable"), [] { return static_cast<QWidget*>(NewTable = new TNewTable()); });
    register_window(21, QStringLiteral("TSplitFm"), [] { return static_cast<QWidget*>(SplitFm = new TSplitFm()); });
    register_window(22, QStringLiteral("TImportXlsFrm"),
                    [] { return static_cast<QWidget*>(ImportXlsFrm = new TImportXlsFrm()); });
}
