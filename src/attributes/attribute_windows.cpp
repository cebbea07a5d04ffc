#include "attribute_windows.h"

#include "attribute.h"
#include "workspace/mainform.h"
#include "workspace/window_table.h"

void register_attribute_windows() {
    register_window(
        3, QStringLiteral("TForm3"),
        [] {
            Form3 = new TForm3();
            if (Form1) QObject::connect(Form3, &TForm3::screen_parameters_requested, Form1, &TForm1::N6Click);
            return static_cast<QWidget*>(Form3);
        },
        [](QWidget* w) {
            if (auto* panel = qobject_cast<TForm3*>(w)) panel->load_captions();
        });
}
