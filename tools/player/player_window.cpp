/*
 * Shows a checked play program in a fixed-size widget. The constructor copies the program, works
 * out the zoom and size, places the window, and makes a region for each page item that has pages.
 * A 100 ms timer calls advance, which moves the regions on and asks for a repaint, and paintEvent
 * draws screen_frame turned and enlarged. Show, move and resize events run keep_placed, which
 * places the window again when its real frame differs from the one last used.
 */
#include "player_window.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "widgets/plain_text.h"
#include "window_place.h"

player_window::player_window(const player::play_program* program, const QString& error, int rotation,
                             const QRect& available, QWidget* parent)
    : QWidget(parent), valid_(program != nullptr), error_(error), rotation_(rotation & 3), available_(available) {
    if (program) program_ = *program;
    setWindowTitle(valid_ ? plain_window_title(program_.name) : QStringLiteral("player"));
    const bool turned = rotation_ % 2 == 1;
    // A failed program gets a 320 × 80 window at zoom 1 for its error text.
    const int w = valid_ ? qMax(1, program_.width) : 320;
    const int h = valid_ ? qMax(1, program_.height) : 80;
    const QSize shown(turned ? h : w, turned ? w : h);
    if (valid_) {
        // With no free area known, a room eight times the screen lets window_zoom's own cap
        // decide. E.g. a 128 × 32 screen in a 1000 × 700 room wants 640/128 = 5 and fits 7, so the
        // zoom is 5 and the window is 640 × 160.
        const QSize room = available_.isEmpty() ? shown * 8
                                                : player::allowed_area(available_).size().shrunkBy(player::kAssumedFrame);
        zoom_ = player::window_zoom(shown, room);
    }
    setFixedSize(qMax(1, int(std::lround(shown.width() * zoom_))), qMax(1, int(std::lround(shown.height() * zoom_))));
    if (!available_.isEmpty()) place(player::kAssumedFrame);
    clock_.start();
    for (int i = 0; i < program_.items.size(); ++i)
        if (program_.items[i].has_pages && !program_.items[i].pages.pages.isEmpty()) regions_.append({i, 0, 0});
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &player_window::advance);
    if (!regions_.isEmpty()) timer_->start();
}

// Returns the stay of the file whose page range holds `page`, treating a stay of 0 as 1 s. A page
// in no file's range stays 1 s.
int player_window::page_stay_ms(const player::play_item& item, int page) const {
    for (const player::page_file& f : item.pages.files)
        if (page >= f.first_page && page < f.first_page + f.pages) return qMax(1, f.stay) * 1000;
    return 1000;
}

void player_window::advance() {
    const qint64 now = clock_.elapsed();
    bool changed = false;
    for (region_state& r : regions_) {
        const player::play_item& item = program_.items[r.item];
        // Each region keeps its own time. shown_at starts at 0 and the clock starts in the
        // constructor, so first pages are timed from construction; after the last page it wraps to
        // the first.
        if (now - r.shown_at < page_stay_ms(item, r.page)) continue;
        r.page = (r.page + 1) % int(item.pages.pages.size());
        r.shown_at = now;
        changed = true;
    }
    if (changed) update();
}

QImage player_window::screen_frame() const {
    QImage screen(qMax(1, program_.width), qMax(1, program_.height), QImage::Format_RGB32);
    screen.fill(Qt::black);
    if (!valid_) return screen;
    QPainter p(&screen);
    for (const player::play_item& item : program_.items) {
        // Only items other than 'B' and 'O' get an outline. Width − 1 keeps the outline inside the
        // item's area, and the letter is drawn only when the item is at least 10 pixels high.
        if (item.letter == 'B' || item.letter == 'O') continue;
        p.setPen(QColor(70, 70, 70));
        p.drawRect(item.x, item.y, qMax(0, item.width - 1), qMax(0, item.height - 1));
        if (item.height >= 10)
            p.drawText(QRect(item.x, item.y, item.width, item.height), Qt::AlignCenter, QString(QChar(item.letter)));
    }
    // Pages are drawn after the outlines, at the item's place in screen pixels.
    for (const region_state& r : regions_) {
        const player::play_item& item = program_.items[r.item];
        p.drawImage(item.x, item.y, player::page_image(item.pages, r.page));
    }
    return screen;
}

void player_window::place(const QMargins& frame) {
    // Remembering the frame stops keep_placed from moving the window again for the same frame.
    placed_for_ = frame;
    move(player::window_place(size(), frame, available_));
}

void player_window::keep_placed() {
    if (available_.isEmpty() || !isVisible()) return;
    const QRect outer = frameGeometry(), inner = geometry();
    // The real frame is the margin between the outer and the inner geometry.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    // Only a frame not seen before moves the window: the operator's own
    // moves are left alone.
    if (frame == placed_for_) return;
    if (player::well_placed(frameGeometry(), available_))
        placed_for_ = frame;
    else
        place(frame);
}

bool player_window::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    switch (e->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        keep_placed();
        break;
    default:
        break;
    }
    return handled;
}

void player_window::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!valid_) {
        p.setPen(Qt::yellow);
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, error_);
        return;
    }
    // Centring, turning, enlarging and then centring the program makes a turned picture fill the
    // window, whose sides were swapped for odd rotations.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(90.0 * rotation_);
    p.scale(zoom_, zoom_);
    p.translate(-program_.width / 2.0, -program_.height / 2.0);
    p.drawImage(0, 0, screen_frame());
}
