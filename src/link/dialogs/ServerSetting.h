#pragma once
// The relay-server login dialog: user name and password (the server's
// address and port appear on a double click), "登陆" to log in through the
// terminal list window. Closing remembers the address, port and user name in
// config.cfg; the password is kept for the run only.
#include <QDialog>
#include <memory>

namespace Ui {
class TForm19;
}
class TForm20;

struct relay_login_fields {
    QString server_ip;
    QString server_port;
    QString name;
    QString password;
};

class TForm19 : public QDialog {
    Q_OBJECT
public:
    explicit TForm19(QWidget* parent = nullptr);
    ~TForm19() override;

    void set_terminal_list(TForm20* list) { terminal_list_ = list; }
    // The four edits, as start-up fills them from config.cfg.
    void set_fields(const relay_login_fields& fields);
    relay_login_fields fields() const;

public slots:
    void FormShow();
    void FormDblClick();
    void FormClose();
    void btn_okClick();
    void btn_exitClick();

protected:
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void show_server_fields(bool shown);

    std::unique_ptr<Ui::TForm19> ui_;
    TForm20* terminal_list_ = nullptr;
};
