#pragma once
// TForm17, the hint window: an empty, sky-blue, slightly transparent box that the
// canvas shows with a region panel's size while the panel is resized.
#include <QWidget>

class TForm17 : public QWidget {
    Q_OBJECT
public:
    explicit TForm17(QWidget* parent = nullptr);
    ~TForm17() override;
};

extern TForm17* Form17;
