#pragma once
// A JPEG decoded at one of libjpeg's own scales (n/8 of its size, n from 1
// to 8): the decoder then works out only the samples it gives, so a picture
// announcing gigabytes costs what its output costs. The scale is exact: no
// other scaling or smoothing follows (Qt's reader smooths whatever its
// scale does not reach), so a nearest-pixel resample of the output to the
// shown size takes its pixels from where the full picture would have them.
#include <QImage>
#include <QSize>
#include <QString>

// Decodes the JPEG at `path` at the smallest scale whose output is at least
// `shown` on both sides (all of the picture when none is; the smallest scale
// for an empty `shown`) into an ARGB32 picture. False,
// with the reason in *error, when the file does not open, is no JPEG the
// decoder takes, or the picture cannot be made; a picture whose data ends
// early or is damaged gives what the decoder made of it, as Qt's reader does.
bool decode_jpeg_scaled(const QString& path, const QSize& shown, QImage* out, QString* error);
