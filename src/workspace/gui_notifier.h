#pragma once
// Message boxes and the input box on screen. Their texts are shown as
// written, never as HTML: they name projects, files and controllers. A box is
// at least as wide as its title bar needs: Qt sizes a box by its text and
// leaves its title only 50 pixels more, which the window manager's icon and
// buttons take, so a short message cut the program's title to "Briva… 013".
#include "model/services.h"

class QMessageBox;
class QWidget;

class gui_notifier : public Notifier {
public:
    explicit gui_notifier(QWidget* owner = nullptr) : owner_(owner) {}
    void set_owner(QWidget* owner) { owner_ = owner; }
    void message_box(const QString& text, const QString& caption = QString()) override;
    void error_box(const QString& text, const QString& caption = QString()) override;
    bool confirm(const QString& text, const QString& caption = QString()) override;
    bool confirm_warning(const QString& text, const QString& caption = QString()) override;
    bool input_box(const QString& caption, const QString& prompt, QString* value) override;

private:
    QWidget* owner_;
};

// The title as the window manager shows it: the program's name follows a
// window's own title ("<title> — <program>"), or stands alone.
QString shown_window_title(const QString& title);
// The width the window's title bar needs: its shown title in a bold font,
// beside the icon and the buttons.
int title_room(const QWidget& window);
// Keeps `box` from becoming narrower than title_room; call it once the box
// is set up, before it is shown.
void make_room_for_title(QMessageBox& box);
