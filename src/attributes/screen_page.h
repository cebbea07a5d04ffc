#pragma once
// The screen page: a four-row summary of the current screen (controller
// type, size and colours, link, project file) whose values the screen tree
// and the screen-parameter and search dialogs write, and the button that
// opens the screen parameters.
#include <memory>

#include "attributes/attribute_page.h"

namespace Ui {
class ts_display;
}

class screen_page : public attribute_page {
    Q_OBJECT
public:
    explicit screen_page(TForm3& panel);
    ~screen_page() override;

    void load_captions(const LanguageFile& lang) override;

    // Column 1 of row 0 to 3; other rows are ignored.
    void set_summary(int row, const QString& text);
    QString summary(int row) const;

private:
    void set_title(int row, const QString& text);
    // Columns (and the grid) as wide as their longest text, never narrower
    // than designed.
    void fit_columns();
    std::unique_ptr<Ui::ts_display> ui;
};
