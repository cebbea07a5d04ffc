// The reference of the start-up benchmark: a bare Qt main window, as large as
// the editor's (the screen's available area), shown and run until closed.
#include <QApplication>
#include <QMainWindow>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    if (QScreen* s = QGuiApplication::primaryScreen()) window.setGeometry(s->availableGeometry());
    window.show();
    return app.exec();
}
