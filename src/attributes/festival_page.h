#pragma once
// The festival page: the region's festival list (add one, a default, or all
// fifteen defaults; delete; clear), the kind, month, day and text of the
// chosen entry, and the region's font, size and colour. The list text and
// its rules live in model/festival_list.h; this page only moves values.
//
// After every addition, deletion or clearing the list is shown anew with no
// row chosen (the edit group enabled), so no edit reaches an entry the
// operator did not pick. A list
// that would reach its length limit shows "节日过多" and stays as it was.
#include <memory>

#include "attributes/attribute_page.h"
#include "model/festival_list.h"

namespace Ui {
class ts_festivel;
}
class QMenu;

class festival_page : public attribute_page {
    Q_OBJECT
public:
    explicit festival_page(TForm3& panel);
    ~festival_page() override;

    void load() override;
    void form_show() override;
    void set_colour_lists(const QStringList& names) override;
    QMenu* pm_festival() const { return pm_festival_; }

public slots:
    void btn_new_festivalClick();
    void btn_del_festivalClick();
    void btn_fest_clearClick();
    void lv_festivalClick();
    void cbb_date_typeChange();
    void cbb_fest_monthChange();
    void cbb_fest_dayChange();
    void edt_fest_textChange();
    void N5Click(int tag);
    void N12Click();
    void cbb_fest_font_nameChange();
    void edt_fest_font_sizeChange();
    void cbb_fest_font_colorChange();

private:
    void build_menu();
    void connect_controls();
    void add_entries(const QStringList& entries);
    // Writes one field of the chosen entry; true when the list changed.
    bool edit_chosen(festival::field_kind which, const QString& value);
    int chosen_row() const;
    void show_date(int row);

    std::unique_ptr<Ui::ts_festivel> ui;
    QMenu* pm_festival_ = nullptr;
};
