#include "feeds/ui/PreviewBrowser.h"

#include "feeds/LinkPolicy.h"
#include "feeds/PictureDecoder.h"
#include "feeds/ui/PreviewAccessible.h"
#include "feeds/ui/PreviewPage.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>

#include <vector>

namespace tidewell {

PreviewBrowser::PreviewBrowser(QWidget* parent) : QTextBrowser(parent) {
  PreviewAccessible::install();
  setObjectName(QStringLiteral("ucPreview"));
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  setPlaceholderText(QStringLiteral("Select an item to read it here."));
  // A caret that the keyboard moves: a screen reader reads the text line by
  // line, word by word, as the reader goes.
  setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
  connect(this, &QTextBrowser::highlighted, this, &PreviewBrowser::announceLink);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
      scrollToAnchor(link.fragment());
      return;
    }
    // The handler decides what leaves the program (and says what it
    // refuses); a bare path is read against the item's own address.
    if (linkHandler_) linkHandler_(link.isRelative() && linkBase_.isValid() ? linkBase_.resolved(link) : link);
  });
}

PreviewBrowser::~PreviewBrowser() { cancelImages(); }

void PreviewBrowser::announceLink(const QUrl& link) {
  if (link.isEmpty()) {
    emit linkHovered(QString());
    return;
  }
  // Encoded as it is sent: a look-alike host shows as its punycode, and
  // controls as their escapes. A hostile length is cut.
  const QUrl target = link.isRelative() && linkBase_.isValid() ? linkBase_.resolved(link) : link;
  emit linkHovered(QString::fromUtf8(target.toEncoded().left(kMostShownAddress)));
}

void PreviewBrowser::Navigate(const QString& url) {
  if (url == QLatin1String("about:blank")) {
    show(QString(), QUrl());
    emit navigationCompleted(url);
  }
}

bool PreviewBrowser::Navigate2(const QString& filePath) {
  QFile file(filePath);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QString html = QString::fromUtf8(file.readAll());
  file.close();
  // The page's relative addresses are the item's, never the folder the page
  // file happens to be written to.
  show(html, LinkPolicy::isRemotePicture(linkBase_) ? linkBase_ : QUrl());
  emit navigationCompleted(filePath);
  return true;
}

void PreviewBrowser::show(const QString& html, const QUrl& base) {
  cancelImages();
  ++generation_;
  requested_.clear();
  pixelsUsed_ = 0;
  sourcePixelsUsed_ = 0;
  source_ = html;
  document()->clear();
  document()->setBaseUrl(base);
  setHtml(html);
  applyReadingWidth();
}

QString PreviewBrowser::bodyInnerText() const { return source_.isEmpty() ? QString() : toPlainText(); }

QString PreviewBrowser::bodyInnerHtml() const { return PreviewPage::bodyInnerHtml(source_); }

QVariant PreviewBrowser::loadResource(int type, const QUrl& name) {
  // Whatever is refused is answered with an empty resource rather than
  // nothing: the text document would otherwise read a local file or decode
  // an inline address itself, and the picture handler would load a missing
  // picture from a local path. A picture still on its way stands in as a
  // transparent pixel until it arrives.
  if (type != QTextDocument::ImageResource) {
    // Style sheets and other documents of a page are never fetched.
    return QByteArray();
  }
  static const QImage placeholder = [] {
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::transparent);
    return pixel;
  }();
  QVariant refused = placeholder;
  const QUrl url = name.isRelative() ? linkBase_.resolved(name) : name;
  if (url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
    QVariant picture = inlinePicture(name);
    if (picture.isValid()) return picture;
    showAltText(name);
    return refused;
  }
  if (!LinkPolicy::isRemotePicture(url)) return refused;
  if (!remotePictures_ || !network_ || requested_.contains(url) || requested_.size() >= kMaxImagesPerPage) {
    if (!requested_.contains(url)) showAltText(name);
    return refused;
  }
  requested_.insert(url);
  waiting_.push_back({url, name});
  startWaitingImages();
  return refused;
}

void PreviewBrowser::startWaitingImages() {
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (runningPerHost_.value(it->url.host().toLower()) >= kPicturesPerHost) {
      ++it;
      continue;
    }
    const WaitingImage next = *it;
    it = waiting_.erase(it);
    startImage(next.url, next.name);
  }
}

void PreviewBrowser::startImage(const QUrl& url, const QUrl& name) {
  // The sender of a picture learns no more than that the program asked: no
  // cookies, no page it was asked from, the program's own name.
  DownloadOptions options;
  options.url = url;
  options.timeoutMs = kImageTimeoutMs;
  options.maxBodyBytes = kMaxImageBytes;
  options.cookies = false;
  const QString host = url.host().toLower();
  runningPerHost_[host] += 1;
  auto* download = new FeedDownloader(network_.data(), this);
  pending_.insert(download, name);
  const quint64 generation = generation_;
  connect(download, &FeedDownloader::finished, this,
          [this, download, name, host, generation](const DownloadResult& result) {
            pending_.remove(download);
            download->deleteLater();
            if (generation != generation_) return;
            if (--runningPerHost_[host] <= 0) runningPerHost_.remove(host);
            imageArrived(result, name);
            startWaitingImages();
          });
  download->start(options);
}

QVariant PreviewBrowser::inlinePicture(const QUrl& name) {
  const QString address = name.toString(QUrl::FullyEncoded);
  if (address.size() > kMaxInlineImageChars) return {};
  const qsizetype comma = address.indexOf(QLatin1Char(','));
  if (comma < 0) return {};
  const QString header = address.left(comma).toLower();
  if (!header.startsWith(QLatin1String("data:image/"))) return {};
  const QByteArray payload = QByteArray::fromPercentEncoding(address.mid(comma + 1).toLatin1());
  const QByteArray bytes = header.endsWith(QLatin1String(";base64")) ? QByteArray::fromBase64(payload) : payload;
  const QImage image = decodePicture(bytes);
  if (image.isNull()) return {};
  return image;
}

QImage PreviewBrowser::decodePicture(const QByteArray& bytes) {
  const QSize size = PictureDecoder::sourceSize(bytes);
  if (!size.isValid()) return {};
  if (qint64(size.width()) * size.height() > kMaxSourcePixels) return {};
  QSize shown = size;
  const int room = qMax(64, qMin(viewport()->width(), kReadingWidth) - 90);
  if (size.width() > room) {
    shown = QSize(room, qMax(1, static_cast<int>(qint64(size.height()) * room / size.width())));
  }
  // Decided before decoding: a picture that does not fit the page's budget
  // costs nothing. The budget counts the pixels shown, which are all that
  // is ever decoded.
  const qint64 pixels = qint64(shown.width()) * shown.height();
  const qint64 sourcePixels = PictureDecoder::unpacksEveryPixel(bytes) ? qint64(size.width()) * size.height() : 0;
  if (pixelsUsed_ + pixels > kPagePixelBudget || sourcePixelsUsed_ + sourcePixels > kPageSourcePixelBudget) return {};
  sourcePixelsUsed_ += sourcePixels;
  QImage image = PictureDecoder::decode(bytes, shown);
  if (image.isNull()) return {};
  // A picture drawn for a light page (dark lines on nothing) would vanish on
  // a dark one: there it gets the light page it was made for behind it.
  if (image.hasAlphaChannel() && palette().color(QPalette::Base).lightness() < 128) {
    QImage backed(image.size(), QImage::Format_ARGB32_Premultiplied);
    backed.fill(QColor(0xf6, 0xf8, 0xfa));
    QPainter painter(&backed);
    painter.drawImage(0, 0, image);
    painter.end();
    image = backed;
  }
  pixelsUsed_ += qint64(image.width()) * image.height();
  return image;
}

void PreviewBrowser::imageArrived(const DownloadResult& result, const QUrl& name) {
  // A failed download, an error page or a picture past the cap keeps its
  // place holder, as it always has.
  if (!result.completed() || result.httpStatus >= 400) return;
  const QImage image = decodePicture(result.body);
  if (image.isNull()) {
    replaceWithAltText(name);
    return;
  }
  document()->addResource(QTextDocument::ImageResource, name, image);
  // The picture changes the layout around it.
  document()->markContentsDirty(0, document()->characterCount());
}

void PreviewBrowser::showAltText(const QUrl& name) {
  const quint64 generation = generation_;
  QMetaObject::invokeMethod(
      this,
      [this, name, generation] {
        if (generation == generation_) replaceWithAltText(name);
      },
      Qt::QueuedConnection);
}

void PreviewBrowser::replaceWithAltText(const QUrl& name) {
  QTextDocument* doc = document();
  const QUrl base = doc->baseUrl();
  // One walk finds every picture of that address; they are replaced from the
  // last to the first, so the positions found stay right.
  struct Found {
    int position;
    int length;
    QString alt;
  };
  std::vector<Found> found;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
      const QTextImageFormat format = fragment.charFormat().toImageFormat();
      if (base.resolved(QUrl(format.name())) != name && QUrl(format.name()) != name) continue;
      QString alt = format.property(QTextFormat::ImageAltText).toString();
      if (alt.isEmpty()) alt = format.property(QTextFormat::ImageTitle).toString();
      found.push_back({fragment.position(), fragment.length(), alt});
    }
  }
  QTextCharFormat plain;
  plain.setFontItalic(true);
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    QTextCursor cursor(doc);
    cursor.setPosition(it->position);
    cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
    cursor.insertText(it->alt.isEmpty() ? QString() : QLatin1Char('[') + it->alt + QLatin1Char(']'), plain);
  }
}

void PreviewBrowser::cancelImages() {
  waiting_.clear();
  runningPerHost_.clear();
  const auto downloads = pending_.keys();
  pending_.clear();
  for (FeedDownloader* download : downloads) {
    download->disconnect(this);
    download->abort();
    download->deleteLater();
  }
}

void PreviewBrowser::applyReadingWidth() {
  QTextFrame* root = document()->rootFrame();
  QTextFrameFormat format = root->frameFormat();
  const qreal side = qMax<qreal>(12, (viewport()->width() - kReadingWidth) / 2.0);
  if (qFuzzyCompare(format.leftMargin(), side) && qFuzzyCompare(format.rightMargin(), side)) return;
  format.setLeftMargin(side);
  format.setRightMargin(side);
  root->setFrameFormat(format);
}

void PreviewBrowser::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  applyReadingWidth();
}

void PreviewBrowser::keyPressEvent(QKeyEvent* event) {
  QTextBrowser::keyPressEvent(event);
  // The keys that move through the text (and copy it) stay here, so the
  // text can be read; every other key is meant for the item list.
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta: return;
    default: break;
  }
  if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) return;
  emit keyPressedInDocument();
}

}  // namespace tidewell
