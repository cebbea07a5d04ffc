#pragma once
// JPEG-2000 pictures (JP2 files and bare code streams) through OpenJPEG.
#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>

bool is_jpeg2000(const QByteArray& head);
// Decodes the picture `data` holds (an open device that seeks) into
// Format_ARGB32. The size in the header is checked against the limits before
// any pixel is decoded.
bool decode_jpeg2000(QIODevice* data, QImage* out, QString* error, int maxSide, qint64 maxPixels);
