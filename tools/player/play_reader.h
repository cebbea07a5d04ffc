#pragma once
// The preview player's reader of play files: a program file (".prg", its
// items in files of their own beside it) or a bundle (".prz", its items
// inside it). Everything is checked before anything is shown: the header,
// the check byte over the whole file, the item table against the file's
// size, every item's header, letter and size, the border items' own check
// byte, and every page item's block, file records and pages to the byte.
// Numbers are big-endian; an item file's name must be a plain name.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace player {

struct page_file {
    int effect = 0;
    int speed = 0;
    int stay = 0;  // seconds
    int first_page = 0;
    int pages = 0;
};

// A page item ('B'): every page's planes, red, green, blue, as stored.
struct page_item {
    int width = 0;
    int height = 0;
    int planes = 1;
    int row_bytes = 0;
    int plane_size = 0;
    QList<page_file> files;
    QList<QByteArray> pages;  // planes x plane_size bytes each
};

struct play_item {
    char letter = 0;
    int x = 0, y = 0, width = 0, height = 0;
    quint32 size = 0;
    QString name;  // the item's file name; empty inside a bundle
    QByteArray bytes;
    bool has_pages = false;
    page_item pages;
};

struct play_program {
    QString name;
    int width = 0;
    int height = 0;
    int colour_mode = 0;
    bool bundle = false;
    QList<play_item> items;
    int page_count() const;
};

// False with *error saying what is wrong; *out is then left as it was.
bool read_play_file(const QString& path, play_program* out, QString* error);
// The same from bytes; `folder` is where a program file's items are.
bool read_play_bytes(const QByteArray& file, const QString& folder, play_program* out, QString* error);

// Page `index` as a picture of the item's size: a lit plane bit lights its
// colour (full brightness), the leftmost pixel of a byte in its lowest bit.
QImage page_image(const page_item& item, int index);

}  // namespace player
