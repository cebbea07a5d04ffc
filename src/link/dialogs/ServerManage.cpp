/*
 * Fills a two-group tree (online, offline) from the local terminal database, gives read access to
 * the shown rows and the log's lines, appends timestamped log lines and passes the login on to the
 * relay connection together with the database.
 */
#include "link/dialogs/ServerManage.h"

#include <QTextBlock>

#include "link/dialogs/dialog_helpers.h"
#include "model/services.h"
#include "ui_ServerManage.h"

namespace {
// The limit handed to append_log_line for the log box.
constexpr int kLogLimit = 500;
const char* const kOnline = "在线";
}  // namespace

TForm20::TForm20(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TForm20>()) {
    ui_->setupUi(this);
    FormCreate();
}

TForm20::~TForm20() = default;

void TForm20::FormCreate() {
    // When the database cannot be opened the list stays empty.
    if (database_.open(terminal_database::configured_path())) load_terminal_list();
}

void TForm20::load_terminal_list() {
    QTreeWidget* lv = ui_->lv1;
    // Cleared first so a reload does not add the rows twice; both group items are made even when
    // no terminal belongs in them.
    lv->clear();
    QTreeWidgetItem* groups[2] = {new QTreeWidgetItem(lv, {QString::fromUtf8(kOnline)}),
                                  new QTreeWidgetItem(lv, {QStringLiteral("离线")})};
    for (const terminal_row& r : database_.terminals()) {
        // Only an exact match of the online text counts as online; any other status, an empty one
        // included, goes to the offline group.
        const int group = r.status == QString::fromUtf8(kOnline) ? 0 : 1;
        auto* item =
            new QTreeWidgetItem(groups[group], {r.alias, r.owner, r.com_file, r.ip, r.login_time, r.logout_time, r.id});
        item->setCheckState(0, Qt::Unchecked);
    }
    lv->expandAll();
}

int TForm20::terminal_count() const {
    int n = 0;
    // Counts the children of each group, so the two group items themselves are never counted.
    for (int g = 0; g < ui_->lv1->topLevelItemCount(); ++g) n += ui_->lv1->topLevelItem(g)->childCount();
    return n;
}

QStringList TForm20::terminal_texts(int group, int row) const {
    QStringList out;
    const QTreeWidgetItem* g = ui_->lv1->topLevelItem(group);
    const QTreeWidgetItem* item = g ? g->child(row) : nullptr;
    if (!item) return out;
    for (int c = 0; c < item->columnCount(); ++c) out << item->text(c);
    return out;
}

QStringList TForm20::log_lines() const {
    QStringList out;
    // An empty document still holds one block, so without this check an empty log would give one
    // empty line.
    if (ui_->redt_info->document()->isEmpty()) return out;
    for (QTextBlock b = ui_->redt_info->document()->begin(); b.isValid(); b = b.next()) out << b.text();
    return out;
}

void TForm20::add_manage_log(const QString& text, plat::WinColor colour) {
    append_log_line(ui_->redt_info, format_log_line(local_now(), text), colour, kLogLimit);
}

bool TForm20::server_login(std::function<void(bool)> done) {
    // The database goes along with the callback; the return value is whatever the connection
    // reports about starting.
    return connection_.server_login(*this, &database_, std::move(done));
}
