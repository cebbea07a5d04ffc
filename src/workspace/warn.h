#pragma once
// TForm6, the progress window: two gauges shown (without modality) while play files
// are written. A gauge shows its position as a percentage of its maximum.
#include <QDialog>

namespace Ui {
class TForm6;
}

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
    ~TForm6() override;

    // Gauge set-up as the writers use it; a maximum of 0 shows 0 %.
    void set_total(int maximum, int position, const QString& caption);
    void set_single(int maximum, int position, const QString& caption);
    // Shown centred on the main window, hidden at the end of a command.
    void show_progress(QWidget* over);

private:
    Ui::TForm6* ui;
};

extern TForm6* Form6;
