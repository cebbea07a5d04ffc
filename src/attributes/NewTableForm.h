#pragma once
// TNewTable, the insert-table dialog: table size (1..255 columns and rows)
// and layout (a percentage of the window width, or a cell size in pixels).
// Never translated. After it closes, ok_flag() tells whether to insert and
// options() gives what to insert.
#include "ok_flag_dialog.h"
#include "platform/richtext/table_ops.h"

namespace Ui {
class TNewTable;
}

class TNewTable : public ok_flag_dialog {
    Q_OBJECT
public:
    explicit TNewTable(QWidget* parent = nullptr);
    ~TNewTable() override;

    richtext::NewTableOptions options() const;

public slots:
    void btn_okClick();
    void btn_cancelClick();
    void rb_auto_percentClick();
    void rb_custom_sizeClick();

private:
    void enable_layout_controls(bool percent);
    Ui::TNewTable* ui;
};

extern TNewTable* NewTable;
