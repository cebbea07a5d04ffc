#pragma once
// The 24 pictures of the tool bar and the screen tree, of our own drawing, at
// 16 x 16 (slphmglst1) or 24 x 24 (slphmglst2).
#include <QIcon>
#include <QList>
#include <QPixmap>

inline constexpr int kImageListCount = 24;

QPixmap image_list_picture(int index, int size);
QList<QIcon> image_list(int size);
