#pragma once
// TForm5, the message log window: time-stamped coloured lines, created hidden and
// never shown by a command; cleared when it holds more than 500 lines.
#include <QDateTime>
#include <QMenu>
#include <QWidget>
#include <functional>

#include "link/dialogs/dialog_helpers.h"
#include "model/services.h"

namespace Ui {
class TForm5;
}

inline constexpr int kLogLineLimit = 500;

class TForm5 : public QWidget, public MessageLog {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

    void log_message(plat::WinColor colour, const QString& text) override;
    int line_count() const;
    QString line_text(int i) const;
    plat::WinColor line_colour(int i) const;

    QMenu* pm1 = nullptr;
    QAction* N1 = nullptr;  // "清除&"

public slots:
    void N1Click();

private:
    Ui::TForm5* ui;
    bool empty_ = true;
};

extern TForm5* Form5;
