#pragma once
// The owner-drawn combos the attribute panel's pages share: the palette
// colour combo (one colour bar per item, the colours of the current screen's
// colour mode) and the border style combo (one border picture per item, the
// item text being the border's width). Both draw their closed face like their
// items, so the choice shows without opening the list. Their lists get
// their delegates (and are made) as the combos are first shown.
#include <QComboBox>
#include <vector>

#include "platform/colour.h"

#include "model/borders/borders.h"

struct screen_struct;

// Item i of a colour combo stands for position i of the screen's palette row;
// the item keeps its colour (a QRgb) in Qt::UserRole + 1.
class colour_combo : public QComboBox {
    Q_OBJECT
public:
    explicit colour_combo(QWidget* parent = nullptr);

    // Replaces the items by these names, coloured from the screen's palette
    // row; the selected position stays when the new list still has it.
    void set_colour_items(const QStringList& names, const screen_struct* screen);
    // The items' colours, in item order.
    std::vector<plat::WinColor> colours() const;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A border style combo lists every picture of one border table.
class border_style_combo : public QComboBox {
    Q_OBJECT
public:
    explicit border_style_combo(QWidget* parent = nullptr);

    // Fills the items (the widths, in picture order) for a table; nothing is
    // selected afterwards.
    void set_kind(borders::Kind kind);
    borders::Kind kind() const { return kind_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    borders::Kind kind_ = borders::Kind::Single;
};
