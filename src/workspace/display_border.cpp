// The canvas's program border and its place in the scroll box.
#include <QAbstractScrollArea>
#include <QTimer>

#include "display.h"
#include "panel_geometry.h"
#include "picture_box.h"
#include "render/border_tiles.h"
#include "ui_display.h"

int TForm4::border_width_of(const program_struct* p) { return p && p->Frame ? p->Frame_Width : 0; }

void TForm4::tmr_playTimer() {
    screen_struct* screen = current_screen();
    play_list_struct* list = screen ? screen->play_list : nullptr;
    program_struct* p = list && list->program_count > 0 ? list->current_program : nullptr;
    const int width = border_width_of(p);
    keep_border_of_width(width);
    if (width == 0) return;
    border_phase_ = border_phase_ > 0 ? border_phase_ - 1 : 63;
    tmr_play->stop();
    QImage& bitmap = img_top()->bitmap;
    if (bitmap.size() != size()) img_top()->reset_bitmap(Qt::black);
    render::tile_border(bitmap, p->frame_pattern, width, border_phase_);
    drawn_border_width_ = width;
    img_top()->update();
}

// The content area does not hide what lies beneath it: a border drawn for
// another program, or a wider one, stays visible until the strip is cleared.
// A border of the same width is drawn over whole.
void TForm4::keep_border_of_width(int width) {
    if (drawn_border_width_ == 0 || drawn_border_width_ == width) return;
    img_top()->reset_bitmap(Qt::black);
    img_top()->update();
    drawn_border_width_ = 0;
}

void TForm4::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ui->img_top->setGeometry(rect());
    FormResize();
}

bool TForm4::event(QEvent* e) {
    if (e->type() == QEvent::ParentChange) {
        if (watched_viewport_) watched_viewport_->removeEventFilter(this);
        watched_viewport_ = nullptr;
        QWidget* holder = parentWidget();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(
                holder && holder->parentWidget() ? holder->parentWidget()->parentWidget() : nullptr)) {
            watched_viewport_ = area->viewport();
            watched_viewport_->installEventFilter(this);
        }
    }
    return QWidget::event(e);
}

void TForm4::resize_canvas(int width, int height) {
    const QSize before = size();
    set_screen_size(width, height);
    if (size() == before) FormResize();  // no resize event then
}

void TForm4::FormResize() {
    img_top()->reset_bitmap(Qt::black);
    drawn_border_width_ = 0;
    img_top()->update();
    // The border was cleared with the rest: the next step draws it again.
    tmr_play->start();
    QWidget* holder = parentWidget();
    if (!holder) return;
    QSize box = holder->size();
    if (watched_viewport_) {
        // In a scroll box the canvas is centred in the visible part; the
        // scrolled area grows to hold it.
        box = watched_viewport_->size();
        holder->resize(std::max(box.width(), width()), std::max(box.height(), height()));
    }
    move(canvas_origin(size(), box));
}
