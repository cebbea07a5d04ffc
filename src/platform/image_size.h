#pragma once
// Picture sizes known before decoding. Qt's GIF reader announces no size for
// some streams and would decode them in full (gigabytes for a file of a
// hundred bytes) before a size limit could apply; the extent here comes from
// the stream's own headers and costs one pass over its block lengths.
#include <QByteArray>
#include <QSize>

namespace plat {

// The largest extent a GIF stream's headers announce: its logical screen and
// every frame's right and bottom edge. The six signature bytes are not
// checked (Qt's reader does not check them either). An empty size when the
// bytes are too short for a screen descriptor.
QSize gifExtent(const QByteArray& bytes);

// Whether a GIF stream of `bytes` bytes can hold a picture of this extent.
// Qt's reader fills the whole logical screen before it decodes anything, so
// a few bytes announcing a large screen cost hundreds of megabytes and
// seconds. LZW yields at most some 2700 pixels per byte of data, so anything
// above 4096 pixels a byte (and above a million pixels) is no real picture.
bool gifDataCanFill(const QSize& extent, qint64 bytes);

// Whether a picture of this size stays within a side and a pixel limit.
bool pictureSizeWithin(const QSize& size, int maxSide, qint64 maxPixels);

}  // namespace plat
