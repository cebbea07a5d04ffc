#pragma once
// The terminal list window: the connection to the relay server, the local
// terminal database with its list, and the operation log. It is created at
// start and never shown; the login dialog drives its login.
#include <QWidget>
#include <memory>

#include "link/relay_login.h"
#include "link/terminal_db.h"

namespace Ui {
class TForm20;
}

class TForm20 : public QWidget, public relay_log {
    Q_OBJECT
public:
    explicit TForm20(QWidget* parent = nullptr);
    ~TForm20() override;

    relay_connection& connection() { return connection_; }
    terminal_database& database() { return database_; }

    // Rows shown: (group 0 online / 1 offline, the row's texts by column).
    int terminal_count() const;
    QStringList terminal_texts(int group, int row) const;
    // The log's lines, oldest first.
    QStringList log_lines() const;

    void add_manage_log(const QString& text, plat::WinColor colour) override;
    // Starts the login; done(ok) once it has ended. False while one runs.
    bool server_login(std::function<void(bool)> done = {});

public slots:
    // Opens the configured database when the file is there and fills the list.
    void FormCreate();
    void load_terminal_list();

private:
    std::unique_ptr<Ui::TForm20> ui_;
    relay_connection connection_;
    terminal_database database_;
};
