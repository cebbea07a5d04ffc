/*
 * Builds the screen page's two-column grid, titles on the left and summaries on the right, and
 * keeps both columns wide enough for their text. The constructor creates every cell of both
 * columns, so set_summary and summary use the items of column 1 directly, while set_title creates
 * a title cell when it finds none. Each title or summary change measures all cells again and
 * resizes the grid.
 */
#include "screen_page.h"

#include <QHeaderView>
#include <algorithm>

#include "attribute.h"
#include "model/services.h"
#include "panel_controls.h"
#include "ui_screen_page.h"

namespace {

constexpr int kRows = 4;
constexpr int kGridWidth = 260;
constexpr int kTitleWidth = 128;
constexpr int kTextPadding = 12;

struct title_row {
    const char16_t* chinese;
    const char* key;
    const char* english;
};
// These Chinese titles show until load_captions replaces them with the language file's text, which
// falls back to the English column.
const title_row kTitles[kRows] = {
    {u"控制器型号", "ControllerType", "Controller Type"},
    {u"显示屏规格", "ScreenSpecifications", "Screen Specifications"},
    {u"通信模式", "CommunicationMode", "Communication Mode"},
    {u"播放文件", "PlayFilePath", "Play File Path"},
};

const caption_row kCaptions[] = {
    {"btn_setting", "menu", "SetScreenParameters", "Set Screen Parameters"},
};

}  // namespace

screen_page::screen_page(TForm3& panel) : attribute_page(panel), ui(std::make_unique<Ui::ts_display>()) {
    ui->setupUi(this);
    QTableWidget* grid = ui->strgd_screen;
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setColumnWidth(0, kTitleWidth);
    grid->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < kRows; ++r) {
        grid->setRowHeight(r, 24);
        set_title(r, QString::fromUtf16(kTitles[r].chinese));
        // An empty item in each row means set_summary and summary never meet a null item.
        grid->setItem(r, 1, new QTableWidgetItem());
    }
    // The button's click goes straight to the panel, not through this page.
    connect(ui->btn_setting, &QPushButton::clicked, &panel, &TForm3::btn_settingClick);
}

screen_page::~screen_page() = default;

void screen_page::set_title(int row, const QString& text) {
    if (!ui->strgd_screen->item(row, 0)) ui->strgd_screen->setItem(row, 0, new QTableWidgetItem());
    ui->strgd_screen->item(row, 0)->setText(text);
    fit_columns();
}

void screen_page::set_summary(int row, const QString& text) {
    // Rows outside 0 to 3 are ignored.
    if (row < 0 || row >= kRows) return;
    ui->strgd_screen->item(row, 1)->setText(text);
    fit_columns();
}

void screen_page::fit_columns() {
    QTableWidget* grid = ui->strgd_screen;
    const QFontMetrics metrics(grid->font());
    const int frame = 2 * grid->frameWidth();
    // The designed widths are the minimums; for example, with a frame width of 1, column 1 starts
    // at 260 - 128 - 2 = 130.
    int widths[2] = {kTitleWidth, kGridWidth - kTitleWidth - frame};
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 2; ++c)
            if (const QTableWidgetItem* item = grid->item(r, c))
                widths[c] = std::max(widths[c], metrics.horizontalAdvance(item->text()) + kTextPadding);
    grid->setColumnWidth(0, widths[0]);
    // The grid's fixed width is both columns plus the frame, so a long summary widens the whole
    // grid rather than being cut off.
    grid->setFixedWidth(widths[0] + widths[1] + frame);
}

QString screen_page::summary(int row) const {
    if (row < 0 || row >= kRows) return QString();
    return ui->strgd_screen->item(row, 1)->text();
}

void screen_page::load_captions(const LanguageFile& lang) {
    for (int r = 0; r < kRows; ++r)
        set_title(r, lang.readString(QStringLiteral("attribute"), QLatin1String(kTitles[r].key),
                                     QLatin1String(kTitles[r].english)));
    apply_caption_rows(this, kCaptions, lang);
}
