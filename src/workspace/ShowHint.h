#pragma once
// TForm17, the hint window: a sky-blue, slightly transparent box that the
// canvas shows with a region panel's size while the panel is resized.
#include <QWidget>

class TForm17 : public QWidget {
    Q_OBJECT
public:
    explicit TForm17(QWidget* parent = nullptr);
    ~TForm17() override;

    // Shows the text at (0, 0), the window sized to it in its own font and
    // placed at `at` in its parent.
    void show_text(const QString& text, QPoint at);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
};

extern TForm17* Form17;
