#pragma once
// The preview player's window: the screen drawn from a checked play program,
// enlarged and turned by the rotation (0 to 3, quarter turns clockwise). Page
// items show their pages one after the other, each for its file's stay time
// (a second at least); the other items show as outlines with their letter. A
// program that failed its check shows why instead.
#include <QElapsedTimer>
#include <QList>
#include <QWidget>

#include "play_reader.h"

class QTimer;

class player_window : public QWidget {
    Q_OBJECT
public:
    player_window(const player::play_program* program, const QString& error, int rotation, QWidget* parent = nullptr);

    // The screen as it stands now, before enlarging and turning.
    QImage screen_frame() const;
    // Moves every page item on by the time that has passed.
    void advance();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    struct region_state {
        int item = 0;
        int page = 0;
        qint64 shown_at = 0;
    };
    int page_stay_ms(const player::play_item& item, int page) const;

    player::play_program program_;
    bool valid_ = false;
    QString error_;
    int rotation_ = 0;
    int zoom_ = 1;
    QList<region_state> regions_;
    QElapsedTimer clock_;
    QTimer* timer_ = nullptr;
};
