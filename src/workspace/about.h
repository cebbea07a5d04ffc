#pragma once
// TForm11, the about box: the configured title and the program file's version.
#include <QDialog>

namespace Ui {
class TForm11;
}

// The file version "a.b.c.d" recorded in a program file, or "" when the file
// carries none.
QString get_file_version_text(const QString& path);

class TForm11 : public QDialog {
    Q_OBJECT
public:
    explicit TForm11(QWidget* parent = nullptr);
    ~TForm11() override;

public slots:
    void FormCreate();

private:
    Ui::TForm11* ui;
};

extern TForm11* Form11;
