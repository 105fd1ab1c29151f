#include "feeds/PictureDecoder.h"

#include <QBuffer>
#include <QImageReader>

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <functional>
#include <vector>

namespace tidewell {

namespace {

const QByteArray kPngSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
// The interlace method's byte in the header chunk, which must come first.
constexpr qsizetype kPngInterlaceByte = 28;

// libpng reports a damaged file by jumping back to where reading began; the
// two reading steps each have that point in a body of their own, holding
// nothing that needs destroying, so the jump skips only libpng's frames.
class PngRows {
 public:
  struct Header {
    int width = 0;
    int height = 0;
    bool alpha = false;
    int channels = 0;  // of a row as it comes: grey, grey and alpha, RGB or RGBA, 8 bits each
  };

  explicit PngRows(const QByteArray& bytes) : bytes_(bytes) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngRows::error, &PngRows::warning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
    if (info_ == nullptr) return;
    png_set_read_fn(png_, this, &PngRows::read);
    // Within the preview's bounds; ancillary chunks (text, profiles) are
    // kept small.
    png_set_user_limits(png_, 1'000'000, 1'000'000);
    png_set_chunk_malloc_max(png_, png_alloc_size_t(1) << 22);
  }
  ~PngRows() {
    png_destroy_read_struct(png_ != nullptr ? &png_ : nullptr, info_ != nullptr ? &info_ : nullptr, nullptr);
  }
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;

  // Reads the header and sets every row to come with 8-bit channels (a
  // palette as RGB, transparency as alpha; grey stays grey, so a two-colour
  // picture costs a byte a pixel, not four).
  bool readHeader(Header* header) {
    if (info_ == nullptr) return false;
    if (setjmp(png_jmpbuf(png_))) return false;
    png_read_info(png_, info_);
    const png_byte colour = png_get_color_type(png_, info_);
    header->width = static_cast<int>(png_get_image_width(png_, info_));
    header->height = static_cast<int>(png_get_image_height(png_, info_));
    header->alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
    if (png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE) return false;
    png_set_expand(png_);
    png_set_strip_16(png_);
    png_read_update_info(png_, info_);
    header->channels = png_get_channels(png_, info_);
    return header->channels >= 1 && header->channels <= 4 &&
           png_get_rowbytes(png_, info_) == png_size_t(header->width) * header->channels;
  }

  // Hands each row to take, top to bottom, in the buffer row.
  bool readRows(int height, png_bytep row, const std::function<void(const uchar*, int)>& take) {
    if (setjmp(png_jmpbuf(png_))) return false;
    for (int y = 0; y < height; ++y) {
      png_read_row(png_, row, nullptr);
      take(row, y);
    }
    return true;
  }

 private:
  static void read(png_structp png, png_bytep out, png_size_t length) {
    auto* self = static_cast<PngRows*>(png_get_io_ptr(png));
    if (png_size_t(self->bytes_.size()) - self->position_ < length) png_error(png, "the picture is cut short");
    std::memcpy(out, self->bytes_.constData() + self->position_, length);
    self->position_ += length;
  }
  [[noreturn]] static void error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
  static void warning(png_structp, png_const_charp) {}

  const QByteArray& bytes_;
  png_size_t position_ = 0;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Averages source rows into the shown picture as they arrive: each shown
// pixel is the mean of the source pixels that fall on it (a run of each
// row), weighted by their opacity so that transparent pixels lend no colour.
class RowScaler {
 public:
  RowScaler(QSize source, int channels, QImage* out)
      : source_(source),
        channels_(channels),
        out_(out),
        sums_(std::size_t(out->width()) * 4),
        runStart_(std::size_t(out->width()) + 1) {
    for (int x = 0; x <= out->width(); ++x) {
      runStart_[x] = static_cast<int>(qint64(x) * source.width() / out->width());
    }
  }

  void add(const uchar* row, int y) {
    const int shownRow = static_cast<int>(qint64(y) * out_->height() / source_.height());
    if (shownRow != row_) flush();
    row_ = shownRow;
    ++rows_;
    quint64* sum = sums_.data();
    const int* start = runStart_.data();
    for (int x = 0; x < out_->width(); ++x, sum += 4) {
      const uchar* p = row + std::size_t(start[x]) * channels_;
      const uchar* end = row + std::size_t(start[x + 1]) * channels_;
      quint64 s0 = 0;
      quint64 s1 = 0;
      quint64 s2 = 0;
      quint64 s3 = 0;
      switch (channels_) {
        case 1:
          for (; p < end; ++p) s0 += *p;
          break;
        case 2:
          for (; p < end; p += 2) {
            s0 += quint64(p[0]) * p[1];
            s3 += p[1];
          }
          break;
        case 3:
          for (; p < end; p += 3) {
            s0 += p[0];
            s1 += p[1];
            s2 += p[2];
          }
          break;
        default:
          for (; p < end; p += 4) {
            s0 += quint64(p[0]) * p[3];
            s1 += quint64(p[1]) * p[3];
            s2 += quint64(p[2]) * p[3];
            s3 += p[3];
          }
      }
      sum[0] += s0;
      sum[1] += s1;
      sum[2] += s2;
      sum[3] += s3;
    }
  }

  void flush() {
    if (rows_ == 0) return;
    auto* line = reinterpret_cast<QRgb*>(out_->scanLine(row_));
    const bool alpha = channels_ == 2 || channels_ == 4;
    quint64* sum = sums_.data();
    for (int x = 0; x < out_->width(); ++x, sum += 4) {
      const quint64 count = quint64(runStart_[x + 1] - runStart_[x]) * rows_;
      // Premultiplied: a channel's sum is of value times opacity.
      const quint64 scale = alpha ? count * 255 : count;
      const auto mean = [scale](quint64 total) { return static_cast<int>((total + scale / 2) / scale); };
      const int grey = mean(sum[0]);
      line[x] = channels_ <= 2 ? qRgba(grey, grey, grey, alpha ? static_cast<int>((sum[3] + count / 2) / count) : 255)
                               : qRgba(grey, mean(sum[1]), mean(sum[2]),
                                       alpha ? static_cast<int>((sum[3] + count / 2) / count) : 255);
      std::fill(sum, sum + 4, 0);
    }
    rows_ = 0;
  }

 private:
  QSize source_;
  int channels_;
  QImage* out_;
  std::vector<quint64> sums_;
  // Shown column x averages the source columns runStart_[x] up to runStart_[x + 1].
  std::vector<int> runStart_;
  int row_ = 0;
  int rows_ = 0;
};

QSize shownWithin(QSize shown, QSize source) {
  return QSize(qBound(1, shown.width(), source.width()), qBound(1, shown.height(), source.height()));
}

}  // namespace

QSize PictureDecoder::sourceSize(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  return size.isValid() && !size.isEmpty() ? size : QSize();
}

bool PictureDecoder::unpacksEveryPixel(const QByteArray& bytes) { return !bytes.startsWith("\xFF\xD8\xFF"); }

QImage PictureDecoder::decode(const QByteArray& bytes, QSize shown) {
  if (!shown.isValid() || shown.isEmpty()) return {};
  if (bytes.startsWith(kPngSignature) && bytes.size() > kPngInterlaceByte && bytes.at(kPngInterlaceByte) == 0) {
    return decodePngRows(bytes, shown);
  }
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return {};
  // libjpeg decodes at a fraction of the size; everything else is decoded
  // whole and then scaled.
  if (reader.format() != "jpeg" && qint64(size.width()) * size.height() > kMostWholePixels) return {};
  reader.setScaledSize(shownWithin(shown, size));
  return reader.read();
}

QImage PictureDecoder::decodePngRows(const QByteArray& bytes, QSize shown) {
  PngRows png(bytes);
  PngRows::Header header;
  if (!png.readHeader(&header) || header.width <= 0 || header.height <= 0) return {};
  const QSize source(header.width, header.height);
  QImage out(shownWithin(shown, source), header.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (out.isNull()) return {};
  std::vector<png_byte> row(std::size_t(header.width) * header.channels);
  RowScaler scaler(source, header.channels, &out);
  if (!png.readRows(header.height, row.data(), [&scaler](const uchar* rgba, int y) { scaler.add(rgba, y); })) {
    return {};
  }
  scaler.flush();
  return out;
}

}  // namespace tidewell
