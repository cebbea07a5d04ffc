#pragma once
// A dialog whose transfers hold the link (the sending dialog, the controller
// program dialog). While a command holds the link it stays open: the
// transfer runs on the link's own thread while the window stays live, and a
// closed dialog would give the main window's commands back in the middle of
// the transfer. The operator's
// close (the close box, Escape) is refused with "正在通信中,请稍后再退出"; a
// cancel from code (a stop signal cancelling the open dialogs) is refused
// without a box, since nobody may be there to answer one. Once the window
// the dialog belongs to has closed the program is ending: the dialog then
// closes like any other and holds nothing up.
#include <QDialog>

class link_context;

class transfer_dialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    // The link its transfers hold (null: none).
    virtual const link_context* transfer_link() const = 0;
    // Whether the dialog may close now; the default refuses while a
    // transfer runs.
    virtual bool close_query();
    // A command holds the link and the program is not ending.
    bool transfer_runs() const;
    // True, after the operator was told, while a transfer runs.
    bool refuse_close_during_transfer() const;

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
};
