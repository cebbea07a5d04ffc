#pragma once
// TSplitFm, the split-cells dialog: columns (1..100) and rows (1..500), both
// 2 whenever it is shown. Never translated. After it closes, ok_flag() tells
// whether to split and cols()/rows() by how much.
#include "ok_flag_dialog.h"

namespace Ui {
class TSplitFm;
}

class TSplitFm : public ok_flag_dialog {
    Q_OBJECT
public:
    explicit TSplitFm(QWidget* parent = nullptr);
    ~TSplitFm() override;

    int cols() const;
    int rows() const;

public slots:
    void btn_okClick();
    void btn_cancelClick();

protected:
    void FormShow() override;

private:
    Ui::TSplitFm* ui;
};

extern TSplitFm* SplitFm;
