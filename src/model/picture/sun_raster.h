#pragma once
// A small decoder for Sun raster pictures (1, 8, 24 and 32 bits, with or
// without a colour map, plain or byte-run encoded).
#include <QByteArray>
#include <QImage>
#include <QString>

bool is_sun_raster(const QByteArray& head);
// Decodes into Format_ARGB32. Refuses pictures larger than maxSide on a side
// or maxPixels in all, and data that ends early or is inconsistent.
bool decode_sun_raster(const QByteArray& data, QImage* out, QString* error, int maxSide, qint64 maxPixels);
