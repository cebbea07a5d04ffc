#pragma once
// The pictures of the tool bar (24, at 16 x 16 for slphmglst1 or 24 x 24 for
// slphmglst2) and of the screen tree (20: the node images, where each region
// kind has a picture of what it shows), all of our own drawing.
#include <QIcon>
#include <QList>
#include <QPixmap>

inline constexpr int kImageListCount = 24;
inline constexpr int kTreeImageCount = 20;

QPixmap image_list_picture(int index, int size);
QList<QIcon> image_list(int size);
QList<QIcon> tree_image_list(int size);
