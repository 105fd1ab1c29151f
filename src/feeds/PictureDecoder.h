#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace tidewell {

// Decodes a picture at the size it is shown at, without ever holding it at
// its own size. A PNG is read a row at a time and each row is averaged into
// the smaller picture as it arrives, so a 16000 x 1000 picture costs one row
// of 16000 pixels and the shown picture, not 64 MB. A JPEG is scaled by its
// own decoder (libjpeg reads it at 1/2, 1/4 or 1/8 of its size). Any other
// format, and an interlaced PNG (whose rows come in seven passes), is
// decoded whole by Qt, and so only up to kMostWholePixels.
class PictureDecoder {
 public:
  static constexpr qint64 kMostWholePixels = qint64(4) * 1000 * 1000;

  // The picture's own size, read from its header; invalid when it is no
  // picture that can be read.
  static QSize sourceSize(const QByteArray& bytes);
  // Whether decoding touches every pixel of the source, whatever the size
  // shown: every format but JPEG, whose work follows its (capped) bytes. A
  // page bounds the source pixels of these.
  static bool unpacksEveryPixel(const QByteArray& bytes);
  // The picture scaled to shown (which keeps its proportions and is never
  // larger than the source); a null image when it cannot be decoded within
  // the bounds above.
  static QImage decode(const QByteArray& bytes, QSize shown);

 private:
  static QImage decodePngRows(const QByteArray& bytes, QSize shown);
};

}  // namespace tidewell
