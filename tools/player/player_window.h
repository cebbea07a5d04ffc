#pragma once
// The preview player's window: the screen drawn from a checked play program,
// enlarged and turned by the rotation (0 to 3, quarter turns clockwise). Page
// items show their pages one after the other, each for its file's stay time
// (a second at least); the other items show as outlines with their letter. A
// program that failed its check shows why instead.
//
// Given the screen's free area, the window sizes its picture to fit it and
// keeps itself, frame included, inside it (window_place.h): placed with an
// assumed frame, and placed again once the real frame is known, unless it
// already lies where it should. Later moves are the operator's own.
#include <QElapsedTimer>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QWidget>

#include "play_reader.h"

class QTimer;

class player_window : public QWidget {
    Q_OBJECT
public:
    // An empty `available` leaves the size and the place to the system.
    player_window(const player::play_program* program, const QString& error, int rotation,
                  const QRect& available = QRect(), QWidget* parent = nullptr);

    // The screen as it stands now, before enlarging and turning.
    QImage screen_frame() const;
    // Moves every page item on by the time that has passed.
    void advance();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    struct region_state {
        int item = 0;
        int page = 0;
        qint64 shown_at = 0;
    };
    int page_stay_ms(const player::play_item& item, int page) const;
    void place(const QMargins& frame);
    void keep_placed();

    player::play_program program_;
    bool valid_ = false;
    QString error_;
    int rotation_ = 0;
    double zoom_ = 1;
    QRect available_;
    QMargins placed_for_;  // the frame the window was last placed or checked for
    QList<region_state> regions_;
    QElapsedTimer clock_;
    QTimer* timer_ = nullptr;
};
