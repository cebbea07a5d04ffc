#pragma once
// A picture control: shows its 24-bit bitmap stretched over the whole control
// and lets every mouse event through to the control beneath.
#include <QImage>
#include <QWidget>

class picture_box : public QWidget {
    Q_OBJECT
public:
    explicit picture_box(QWidget* parent = nullptr);

    QImage bitmap;  // Format_RGB888

    // The bitmap sized to the control and filled with one colour.
    void reset_bitmap(const QColor& fill);

protected:
    void paintEvent(QPaintEvent*) override;
};
