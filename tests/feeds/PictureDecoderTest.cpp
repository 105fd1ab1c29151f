#include "feeds/PictureDecoder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace tidewell {
namespace {

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QImage filled(QSize size, QImage::Format format, QColor colour) {
  QImage image(size, format);
  image.fill(colour);
  return image;
}

// Qt refuses to allocate a picture past this many megabytes while the test
// runs: a decoder that held a 16000 x 1000 picture whole (64 MB) fails.
class AllocationLimit {
 public:
  explicit AllocationLimit(int megabytes) : before_(QImageReader::allocationLimit()) {
    QImageReader::setAllocationLimit(megabytes);
  }
  ~AllocationLimit() { QImageReader::setAllocationLimit(before_); }
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;

 private:
  int before_;
};

// Pictures just under the preview's pixel cap come out at the size they are
// shown at, with their colours, in every PNG colour type, without ever being
// held whole.
TEST(PictureDecoder, DecodesLargePngsAtTheShownSize) {
  const QSize wide(16000, 1000);
  const QSize shown(690, 43);
  QImage stripes(wide, QImage::Format_Mono);
  stripes.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  for (int y = 0; y < wide.height(); ++y) {
    auto* line = stripes.scanLine(y);
    for (int x = 0; x < wide.width() / 8; ++x) line[x] = 0xAA;  // every other pixel white
  }
  QImage palette = filled(wide, QImage::Format_Indexed8, Qt::black);
  palette.setColorTable({qRgb(200, 100, 50)});
  palette.fill(0);
  struct Case {
    const char* name;
    QImage source;
    QRgb expected;  // premultiplied
    bool alpha;
    int tolerance = 1;
  };
  const Case cases[] = {
      {"8-bit RGB", filled(wide, QImage::Format_RGB32, QColor(10, 120, 230)), qRgb(10, 120, 230), false},
      // (A shown pixel is a run of 23 or 24 source columns: 11 or 12 of 23 white.)
      {"1-bit grey, averaged", stripes, qRgb(128, 128, 128), false, 6},
      {"palette", palette, qRgb(200, 100, 50), false},
      {"8-bit grey", filled(wide, QImage::Format_Grayscale8, QColor(90, 90, 90)), qRgb(90, 90, 90), false},
      {"16-bit RGB", filled(wide, QImage::Format_RGBX64, QColor(0, 255, 0)), qRgb(0, 255, 0), false},
      {"RGBA, half transparent", filled(wide, QImage::Format_ARGB32, QColor(255, 0, 0, 128)), qRgba(128, 0, 0, 128),
       true},
  };
  const AllocationLimit limit(16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = encoded(c.source, "PNG");
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(PictureDecoder::sourceSize(bytes), wide);
    const QImage image = PictureDecoder::decode(bytes, shown);
    ASSERT_EQ(image.size(), shown);
    EXPECT_EQ(image.hasAlphaChannel(), c.alpha);
    const QRgb pixel = image.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(345, 21);
    for (const auto& [got, want] : {std::pair{qRed(pixel), qRed(c.expected)},
                                    {qGreen(pixel), qGreen(c.expected)},
                                    {qBlue(pixel), qBlue(c.expected)},
                                    {qAlpha(pixel), qAlpha(c.expected)}}) {
      EXPECT_NEAR(got, want, c.tolerance);
    }
  }
}

// Small pictures keep their size; other formats decode through Qt, a large
// one only when its decoder scales (JPEG); damaged pictures decode to nothing.
TEST(PictureDecoder, OtherFormatsAndDamagedPictures) {
  const QByteArray smallPng = encoded(filled(QSize(40, 30), QImage::Format_RGB32, Qt::blue), "PNG");
  EXPECT_EQ(PictureDecoder::decode(smallPng, QSize(690, 517)).size(), QSize(40, 30));
  EXPECT_EQ(PictureDecoder::decode(smallPng, QSize(20, 15)).size(), QSize(20, 15));

  const QByteArray bigGif = encoded(filled(QSize(4000, 1001), QImage::Format_Indexed8, Qt::black), "GIF");
  const QByteArray smallGif = encoded(filled(QSize(200, 100), QImage::Format_Indexed8, Qt::black), "GIF");
  if (!bigGif.isEmpty()) {  // (a Qt without the GIF writer)
    EXPECT_TRUE(PictureDecoder::decode(bigGif, QSize(690, 172)).isNull());
  }
  if (!smallGif.isEmpty()) {
    EXPECT_EQ(PictureDecoder::decode(smallGif, QSize(100, 50)).size(), QSize(100, 50));
  }

  const QByteArray jpeg = encoded(filled(QSize(8000, 2000), QImage::Format_RGB32, Qt::gray), "JPEG");
  ASSERT_FALSE(jpeg.isEmpty());
  EXPECT_EQ(PictureDecoder::decode(jpeg, QSize(690, 172)).size(), QSize(690, 172));
  // What a page counts against its source budget.
  EXPECT_FALSE(PictureDecoder::unpacksEveryPixel(jpeg));
  EXPECT_TRUE(PictureDecoder::unpacksEveryPixel(smallPng));

  const QByteArray wide = encoded(filled(QSize(16000, 1000), QImage::Format_RGB32, Qt::red), "PNG");
  for (const QByteArray& damaged :
       {wide.left(wide.size() / 2), wide.left(40), QByteArray("\x89PNG\r\n\x1a\n"), QByteArray("not a picture")}) {
    EXPECT_TRUE(PictureDecoder::decode(damaged, QSize(690, 43)).isNull()) << damaged.size();
  }
  EXPECT_TRUE(PictureDecoder::decode(wide, QSize()).isNull());
}

}  // namespace
}  // namespace tidewell
