#pragma once
// Small helpers shared by every test executable.
#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <vector>

class QMimeData;
class QWidget;

namespace testsupport {

// Bytes written out by hand: hex("47 55 49 ...") ignores blanks and line breaks.
QByteArray hex(const char* text);

// Writes bytes to a file (creating folders); returns false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// Removes a folder and everything below it, named by bytes (QDir cannot
// reach a name that is no UTF-8, so QTemporaryDir leaves it behind).
void removeTree(const QByteArray& path);

// An executable shell script ("#!/bin/sh", then `body`) at path, standing in
// for a program that the code under test runs; returns the path, empty on
// failure.
QString writeScript(const QString& path, const QByteArray& body);

// The messages logged in Qt's logging category (such as "qt.gui.imageio",
// where Qt's picture decoders report) while `run` runs; they are passed on
// as well.
QStringList loggedDuring(const char* category, const std::function<void()>& run);

// The error output (descriptor 2) goes to a file while this lives; text()
// is what was written so far.
class error_output_capture {
public:
    error_output_capture();
    ~error_output_capture();
    error_output_capture(const error_output_capture&) = delete;
    error_output_capture& operator=(const error_output_capture&) = delete;
    QByteArray text() const;

private:
    QTemporaryDir dir_;
    int saved_ = -1;
};

// A picture of one colour, encoded in the format ("PNG", "JPEG", "BMP", ...).
QByteArray encodedPicture(QSize size, const QColor& fill, const char* format = "PNG");

// A genuine black PNG of any size (one bit a pixel, its rows compressed),
// made without holding the picture.
QByteArray blankPng(QSize size);

// A GIF whose frames build on each other: a screen `width` pixels wide and
// as many rows as the frames need, colours black, red, green and blue; frame
// f adds one pixel (at f mod width, f / width, colour 1 + (f + shift) mod 3)
// and keeps what the frames before it drew, so frame N is right only when
// frames 0 .. N were read in order.
QByteArray growing_gif(int width, int frames, int shift = 0);

// The repository's folder of committed test fixtures.
QString fixture(const QString& relative);

// Runs the event loop until `done` holds or `ms` have passed; whether it holds.
bool waitUntil(const std::function<bool()>& done, int ms = 60000);

// A turn of the mouse wheel over `at` (a point of `window`), sent to the
// window, which hands it to the widget under the point as it does the window
// system's. Sent by the program it goes no further by itself: what a widget
// ignores reaches its holders only where the program passes it on (the wheel
// guard does). A delta of 120 is one notch up, -120 one notch down.
void turn_wheel(QWidget* window, const QPoint& at, int delta);

// Drags the data over `at` of the widget and drops it there, as the window
// system delivers a drop from another program (nothing dropped when the
// widget turns the drag away).
void drop_onto(QWidget* widget, const QMimeData* data, const QPoint& at);

// Names from outside that are no regular file: a FIFO without a writer and a
// socket made in `folder`, the folder itself and /dev/zero. Opening the FIFO
// waits for ever; reading /dev/zero never ends.
struct special_file {
    const char* what;
    QString path;
};
std::vector<special_file> special_files(const QString& folder);

// Runs `call` here; when it has not returned within `limit`, the test program
// ends at once with a failure naming `what`. Every test runs as a program of
// its own under ctest, so a call that hangs fails its test rather than
// holding the suite until ctest gives up.
void within_deadline(const char* what, const std::function<void()>& call,
                     std::chrono::seconds limit = std::chrono::seconds(30));

// While it lives, the texts of why a picture is not read (and every
// picture text of the platform) are worded by the language file `language`
// of data/lang ("English.ini", "Chinese.ini"), or, for null, by the
// program's own Chinese; English again after.
class picture_wording {
public:
    explicit picture_wording(const char* language);
    ~picture_wording();
    picture_wording(const picture_wording&) = delete;
    picture_wording& operator=(const picture_wording&) = delete;
};

}  // namespace testsupport
