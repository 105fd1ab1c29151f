// Prints, for one hostile item, the time from opening it in the preview to
// its first paint (or the time of the export or the merge) and the process's
// peak memory. One case per run, so each peak is its own:
//   QT_QPA_PLATFORM=offscreen build/rel/bin/bench_hostile CASE
// CASE: local-picture, tables-22, divs-10000, bold-100000, amplifier,
// pictures-40, pictures-wide-120, description-50mb, export-script,
// future-date, and pictures-N-on, pictures-N-off, pictures-N-data: N
// pictures with their alternative text, from a server that refuses the
// connection (remote pictures on or off) or inline and undecodable.

#include "core/AppIdentity.h"
#include "feeds/ItemExport.h"
#include "feeds/ItemStore.h"
#include "feeds/ui/PreviewBrowser.h"
#include "feeds/ui/PreviewPage.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace tidewell;

namespace {

// Reserves the whole length once, then appends piece the given number of times.
QString repeated(const QString& piece, int times) {
  QString out;
  out.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Fills a picture of one colour, encodes it as PNG and returns a base64 data URI, so the picture
// travels inside the page with no network use.
QString pngUri(int width, int height, QRgb colour) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Every case starts from the same title, link and date fields, and the name picks the description
// (for some cases the title or link too). A name no branch matches, such as "plain", keeps an
// empty description.
FeedItem itemFor(const QString& name) {
  FeedItem item;
  item.title = name;
  item.link = QStringLiteral("http://127.0.0.1:1/item");
  item.day = QStringLiteral("07");
  item.month = QStringLiteral("Sep");
  item.year = QStringLiteral("2002");
  item.time = QStringLiteral("00:00:01");
  if (name == QLatin1String("local-picture")) {
    item.description = QStringLiteral("<img src=\"/dev/zero\"><img src=\"file:///dev/zero\">");
  } else if (name == QLatin1String("tables-22")) {
    // Opening tags are never closed, so the 22 tables, 10,000 divs or 100,000 bold tags nest
    // inside each other.
    item.description = repeated(QStringLiteral("<table><tr><td>"), 22) + QStringLiteral("core");
  } else if (name == QLatin1String("divs-10000")) {
    item.description = repeated(QStringLiteral("<div>"), 10000) + QStringLiteral("core");
  } else if (name == QLatin1String("bold-100000")) {
    item.description = repeated(QStringLiteral("<b>"), 100000) + QStringLiteral("core");
  } else if (name == QLatin1String("amplifier")) {
    // The title is 8,000 characters of one bracketed token, and the link carries a query of
    // another; the page size printed shows what the fill makes of them.
    item.title = repeated(QStringLiteral("[[link]]"), 1000);
    item.link = QStringLiteral("http://127.0.0.1:1/?") + repeated(QStringLiteral("[[desc]]"), 1000);
    item.description = repeated(QStringLiteral("x"), 1024);
  } else if (name == QLatin1String("pictures-40")) {
    // Forty distinct inline pictures of 5700 x 5700 (eight drawings, five
    // addresses each).
    for (int i = 0; i < 8; ++i) {
      // The eight drawings differ only in their red level (0, 10, up to 70). Fragments #0 to #4
      // give five distinct addresses for the same bytes.
      const QString uri = pngUri(5700, 5700, qRgb(10 * i, 80, 160));
      for (int j = 0; j < 5; ++j) {
        item.description += QStringLiteral("<img alt=\"p\" src=\"") + uri + QStringLiteral("#") + QString::number(j) +
                            QStringLiteral("\">");
      }
    }
  } else if (name == QLatin1String("pictures-wide-120")) {
    // 120 inline two-colour PNGs of 16000 x 1000, just within the pixel cap
    // (a few KB each, about 500 KB of feed).
    QImage stripes(16000, 1000, QImage::Format_Mono);
    // A pixel is set in every third column of every seventh row, so the PNG stays a few KB while
    // each decoded picture has 16 million pixels.
    stripes.fill(0);
    for (int y = 0; y < stripes.height(); y += 7) {
      for (int x = 0; x < stripes.width(); x += 3) stripes.setPixel(x, y, 1);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    stripes.save(&buffer, "PNG");
    const QString uri = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    for (int i = 0; i < 120; ++i) {
      item.description += QStringLiteral("<img alt=\"p\" src=\"") + uri + QStringLiteral("#") + QString::number(i) +
                          QStringLiteral("\">");
    }
  } else if (name.startsWith(QLatin1String("pictures-")) && name.count(QLatin1Char('-')) == 2) {
    // The middle part is N, so pictures-300-on gives 300. Only names with exactly two dashes get
    // here, and pictures-wide-120 is matched earlier, as its middle part would read as 0.
    const int count = name.section(QLatin1Char('-'), 1, 1).toInt();
    // For -data, each source is a cut-short PNG start plus the number, so every source differs and
    // none decodes. Otherwise each picture is its own address on port 1 of the local host.
    const bool inline_ = name.endsWith(QLatin1String("-data"));
    item.description.reserve(count * 80);
    for (int i = 0; i < count; ++i) {
      const QString number = QString::number(i);
      item.description += QStringLiteral("<img alt=\"picture ") + number + QStringLiteral("\" src=\"") +
                          (inline_ ? QStringLiteral("data:image/png;base64,iVBORw0KGgoAAAAN") + number
                                   : QStringLiteral("http://127.0.0.1:1/p") + number + QStringLiteral(".png")) +
                          QStringLiteral("\">");
    }
  } else if (name == QLatin1String("description-50mb")) {
    // 6.5 million copies of an eight-character piece make 52 million characters.
    item.description = repeated(QStringLiteral("<i>a</i>"), 6'500'000);
  } else if (name == QLatin1String("export-script")) {
    // The link closes its attribute and opens a script element. The description repeats a
    // paragraph with an event attribute and a script 20,000 times. The length of the exported text
    // is printed as the result.
    item.link = QStringLiteral("http://127.0.0.1:1/\"><script>document.title=\"PWNED\"</script>");
    item.description = repeated(QStringLiteral("<p onclick=x()>t<script>s()</script></p>"), 20000);
  }
  return item;
}

// ru_maxrss is the process's peak resident size, in kilobytes on Linux; it can only rise over the
// run.
long peakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("tables-22");
  QTemporaryDir dir;
  const FeedItem item = itemFor(name);
  // Taken after the item is built, so the item's own memory is in the before figure; the timer
  // below also leaves out building it.
  const long before = peakKb();
  QElapsedTimer timer;
  timer.start();
  qint64 size = 0;
  if (name == QLatin1String("export-script")) {
    size = ItemExport::Html(item, QStringLiteral("Tidewell")).size();
  } else if (name == QLatin1String("future-date")) {
    const ItemStore store(dir.filePath(QStringLiteral("store.fdb")));
    // 1,000 items whose links differ by the appended number, with only the first set to year 9999.
    // The result printed is the count the merge added.
    FeedItems items(1000);
    for (int i = 0; i < 1000; ++i) {
      items[i] = itemFor(QStringLiteral("plain"));
      items[i].link += QString::number(i);
      items[i].year = i == 0 ? QStringLiteral("9999") : QStringLiteral("2002");
    }
    size = store.MergeNewItems(items).added;
  } else {
    // The template is read from the source tree, at a path fixed at build time.
    QFile tpl(QStringLiteral(TIDEWELL_SOURCE_DIR "/data/view.tpl"));
    tpl.open(QIODevice::ReadOnly);
    // Remote pictures are off only for names ending in -off, and the same choice goes to the
    // browser below.
    const QString page = PreviewPage::fill(QString::fromUtf8(tpl.readAll()), item, QStringLiteral("Tidewell"),
                                           PageWords{.cutNote = QStringLiteral("(cut)")}, PageColours(),
                                           !name.endsWith(QLatin1String("-off")));
    size = page.size();
    QFile file(dir.filePath(QStringLiteral("page.html")));
    file.open(QIODevice::WriteOnly);
    file.write(page.toUtf8());
    file.close();
    PreviewBrowser preview;
    preview.setRemotePictures(!name.endsWith(QLatin1String("-off")));
    QNetworkAccessManager network;
    preview.setNetwork(&network);
    preview.resize(900, 600);
    preview.QWidget::show();  // (its own show() is the page's)
    preview.setLinkBase(QUrl(item.link));
    preview.Navigate2(file.fileName());
    (void)preview.grab();
    QCoreApplication::processEvents();
  }
  std::printf("%-18s %8lld ms  page/result %10lld  peak RSS %7ld MB (%ld MB before the case)\n", qPrintable(name),
              static_cast<long long>(timer.elapsed()), static_cast<long long>(size), peakKb() / 1024, before / 1024);
  return 0;
}
