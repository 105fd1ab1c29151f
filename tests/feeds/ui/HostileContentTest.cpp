#include "app/AppContext.h"
#include "feeds/FeedOptions.h"
#include "feeds/HtmlSanitizer.h"
#include "feeds/ItemStore.h"
#include "feeds/ItemTitle.h"
#include "feeds/ui/PreviewBrowser.h"
#include "feeds/ui/ViewerHost.h"
#include "feeds/ui/frmViewFeed.h"
#include "support/ScriptedMessages.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"
#include "support/ui/FakePlatform.h"
#include "support/ui/FakeViewerHost.h"
#include "support/ui/ViewerLoad.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <optional>

using namespace tidewell;
using tidewell::test::ScriptedMessages;
using tidewell::test::TempHome;
using tidewell::test::TestHttpServer;

// Feeds written to hurt the reader: each item shows at once, reads no local
// file, fetches nothing but its pictures and keeps its markup where it belongs.
namespace {

const QString kFeedId = QStringLiteral("5D4C3B2A-1F0E-4D9C-8B7A-695847362514");

struct Item {
  QString title;
  QString link;
  QString description;
  QString enclosure = {};
};

QByteArray rss(const QList<Item>& items) {
  QString body = QStringLiteral(
      "<?xml version=\"1.0\"?><rss "
      "version=\"2.0\"><channel><title>Hostile</title>");
  int day = 10;
  for (const Item& item : items) {
    body += QStringLiteral("<item><title>") + item.title.toHtmlEscaped() + QStringLiteral("</title><link>") +
            item.link.toHtmlEscaped() + QStringLiteral("</link><pubDate>Tue, ") + QString::number(day--) +
            QStringLiteral(" Sep 2002 09:00:00 GMT</pubDate><description>") + item.description.toHtmlEscaped() +
            QStringLiteral("</description>");
    if (!item.enclosure.isEmpty()) {
      body += QStringLiteral("<enclosure type=\"audio/mpeg\" length=\"1\" url=\"") + item.enclosure.toHtmlEscaped() +
              QStringLiteral("\"/>");
    }
    body += QStringLiteral("</item>");
  }
  return (body + QStringLiteral("</channel></rss>")).toUtf8();
}

QByteArray png(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes;
}

using FakeHost = tidewell::test::FakeViewerHost;

// One viewer on a feed served by a local server; open(i) shows row i.
struct Viewer {
  explicit Viewer(const QList<Item>& items) : context(home.paths(), home.userStore(), messages) {
    server.route(QStringLiteral("/feed.xml"), {.body = rss(items)});
    context.languages.loadLanguage(QStringLiteral("English"));
    QDir().mkpath(context.paths.dataFolder());
    viewer = std::make_unique<frmViewFeed>(context, platform, host,
                                           FeedRecord{.url = server.url(QStringLiteral("/feed.xml")).toString(),
                                                      .id = kFeedId,
                                                      .name = QStringLiteral("Hostile")});
    viewer->setCheckForNewItems(true);
    viewer->resize(900, 700);
    viewer->show();
    viewer->tmrDelay().stop();
    QVERIFY(test::loadFeedAndWait(*viewer, true));
  }
  // Shows the item with this title, and paints it once, so every picture
  // of the page has been asked for.
  void open(const QString& title) {
    QTreeWidget* list = viewer->lstItems();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      if (list->topLevelItem(i)->text(frmViewFeed::ColTitle) != title) continue;
      list->setCurrentItem(list->topLevelItem(i));
      emit list->itemClicked(list->topLevelItem(i), 0);
      (void)preview()->grab();
      return;
    }
    QFAIL("no such row");
  }
  PreviewBrowser* preview() const { return viewer->ucPreview(); }
  QVariant resource(const QUrl& url) const {
    return preview()->document()->resource(QTextDocument::ImageResource, url);
  }
  int pictureRequests() const {
    return static_cast<int>(server.requests().size()) - server.hits(QStringLiteral("/feed.xml"));
  }

  TestHttpServer server;
  TempHome home;
  ScriptedMessages messages;
  AppContext context;
  tidewell::test::FakePlatform platform;
  FakeHost host;
  std::unique_ptr<frmViewFeed> viewer;
};

QString repeated(const QString& piece, int times) {
  QString out;
  out.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

bool isRealPicture(const QVariant& resource) {
  QImage image = resource.value<QImage>();
  if (image.isNull() && resource.userType() == QMetaType::QByteArray) image.loadFromData(resource.toByteArray());
  return !image.isNull() && image.width() > 1;
}

}  // namespace

class HostileContentTest : public QObject {
  Q_OBJECT

 private slots:
  // A picture that names a local file is never read, whether the feed's
  // HTML or a page given to the preview names it.
  void localPicturesAreNeverRead() {
    QTemporaryDir local;
    const QString picture = local.filePath(QStringLiteral("private.png"));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(png(40, 30));
    file.close();
    const QString fileUrl = QUrl::fromLocalFile(picture).toString();
    // The item's own address is a local port where nothing listens: a bare
    // path is an address on the item's server, as in a browser.
    Viewer v({{QStringLiteral("Local"), TestHttpServer::refusingUrl(QStringLiteral("/local")).toString(),
               QStringLiteral("<p>local</p><img src=\"") + fileUrl + QStringLiteral("\" alt=\"a\"><img src=\"") +
                   picture + QStringLiteral("\">")}});
    v.open(QStringLiteral("Local"));
    QVERIFY(v.preview()->bodyInnerText().contains(QStringLiteral("local")));
    QVERIFY(!v.preview()->pageSource().contains(fileUrl));
    QVERIFY(!v.preview()->pageSource().contains(QStringLiteral("src=\"") + picture));

    // The preview's own defence, for a page that still names local files.
    const QString page = local.filePath(QStringLiteral("page.html"));
    QFile pageFile(page);
    QVERIFY(pageFile.open(QIODevice::WriteOnly));
    pageFile.write((QStringLiteral("<html><body><img src=\"") + fileUrl + QStringLiteral("\"><img src=\"") + picture +
                    QStringLiteral("\"><img src=\"private.png\"><table background=\"") + fileUrl +
                    QStringLiteral("\"><tr><td>x</td></tr></table></body></html>"))
                       .toUtf8());
    pageFile.close();
    v.preview()->setLinkBase(QUrl());
    QVERIFY(v.preview()->Navigate2(page));
    (void)v.preview()->grab();
    QVERIFY(!isRealPicture(v.resource(QUrl(fileUrl))));
    QVERIFY(!isRealPicture(v.resource(QUrl(picture))));
    QVERIFY(!isRealPicture(v.resource(QUrl(QStringLiteral("private.png")))));
    QVERIFY(!isRealPicture(v.resource(QUrl::fromLocalFile(local.filePath(QStringLiteral("private.png"))))));
    QCOMPARE(v.pictureRequests(), 0);
  }

  // Nesting that took Qt's style matching seconds to hours is flattened
  // before the page is built; the text inside stays readable.
  void deepNestingShowsItsText() {
    Viewer v({{QStringLiteral("Tables"), QStringLiteral("http://example.invalid/t"),
               repeated(QStringLiteral("<table><tr><td>"), 22) + QStringLiteral("table core") +
                   repeated(QStringLiteral("</td></tr></table>"), 22)},
              {QStringLiteral("Divs"), QStringLiteral("http://example.invalid/d"),
               repeated(QStringLiteral("<div>"), 10000) + QStringLiteral("div core") +
                   repeated(QStringLiteral("</div>"), 10000)},
              {QStringLiteral("Bold"), QStringLiteral("http://example.invalid/b"),
               QStringLiteral("bold start") + repeated(QStringLiteral("<b>"), 100000)}});
    v.open(QStringLiteral("Tables"));
    QVERIFY(v.preview()->bodyInnerText().contains(QStringLiteral("table core")));
    QVERIFY(v.preview()->pageSource().count(QStringLiteral("<table")) <= SanitizerLimits().maxTableNesting);
    v.open(QStringLiteral("Divs"));
    QVERIFY(v.preview()->bodyInnerText().contains(QStringLiteral("div core")));
    v.open(QStringLiteral("Bold"));
    QVERIFY(v.preview()->bodyInnerText().contains(QStringLiteral("bold start")));
    QVERIFY(v.preview()->pageSource().count(QStringLiteral("<b>")) <= SanitizerLimits().maxDepth);
  }

  // Placeholders inside an item's fields stay text, and so does its title.
  void fieldsAreTextNotTemplate() {
    const QString amplifier = repeated(QStringLiteral("[[link]]"), 1000);
    const QString link = QStringLiteral("http://example.invalid/a?") + repeated(QStringLiteral("[[desc]]"), 1000);
    Viewer v({{amplifier, link, repeated(QStringLiteral("x"), 1024)},
              {QStringLiteral("<b>BOLD</b></title><body><h1>FAKE</h1>"), QStringLiteral("http://example.invalid/f"),
               QStringLiteral("<p>real body</p>")}});
    // A title is shown as text: its markup goes, and a long one is cut.
    v.open(ItemTitle::text(amplifier));
    QVERIFY2(v.preview()->pageSource().size() < 200'000, qPrintable(QString::number(v.preview()->pageSource().size())));
    QVERIFY(v.preview()->bodyInnerText().contains(QStringLiteral("[[link]][[link]]")));
    v.open(QStringLiteral("BOLDFAKE"));
    QVERIFY(v.preview()->bodyInnerText().contains(QStringLiteral("BOLDFAKE")));
    QVERIFY(!v.preview()->pageSource().contains(QStringLiteral("<h1>FAKE")));
    QVERIFY(v.preview()->bodyInnerText().contains(QStringLiteral("real body")));
  }

  // A title of a megabyte shows as its first characters wherever it shows
  // (the row, its tooltip and spoken name, the preview's heading), and the
  // store keeps no more of it than is ever read.
  void aHugeTitleIsCappedWhereverItShows() {
    const QString huge = repeated(QStringLiteral("harbour "), 131072);  // 1 MiB
    Viewer v({{huge, QStringLiteral("http://example.invalid/h"), QStringLiteral("<p>body</p>")}});
    const QString shown = ItemTitle::text(huge);
    QCOMPARE(shown.size(), ItemTitle::kMostShown);
    v.open(shown);
    QTreeWidgetItem* row = v.viewer->lstItems()->currentItem();
    QVERIFY(row != nullptr);
    for (int column = 0; column < v.viewer->lstItems()->columnCount(); ++column) {
      for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole)}) {
        QVERIFY2(row->data(column, role).toString().size() <= 2 * ItemTitle::kMostShown,
                 qPrintable(QStringLiteral("column %1 role %2").arg(column).arg(role)));
      }
    }
    QVERIFY(v.preview()->bodyInnerText().contains(QStringLiteral("body")));
    QVERIFY(v.preview()->bodyInnerText().size() < 2 * ItemTitle::kMostShown);
    ScriptedMessages quiet;
    const QString stored = ItemStore(v.context.paths.itemStore(kFeedId)).LoadStoredItems(quiet)->items.front().title;
    QVERIFY(stored.size() <= ItemTitle::kMostRead);
    QVERIFY(huge.startsWith(stored));
  }

  // A description past the page's bounds is cut where the preview shows a
  // note; the store keeps the whole text.
  void longDescriptionIsCutWithANote() {
    const QString huge = repeated(QStringLiteral("<i>a</i>"), 300'000);
    Viewer v({{QStringLiteral("Long"), QStringLiteral("http://example.invalid/l"), huge}});
    v.open(QStringLiteral("Long"));
    const QString note = v.context.languages.getMessages(QStringLiteral("MSG_SEC_CUT"));
    QVERIFY(!note.isEmpty());
    QVERIFY(v.preview()->bodyInnerText().contains(note));
    QVERIFY(v.preview()->pageSource().size() < 2 * huge.size() / 10);
    ScriptedMessages quiet;
    QCOMPARE(ItemStore(v.context.paths.itemStore(kFeedId)).LoadStoredItems(quiet)->items.front().description, huge);
  }

  // Pictures are decoded at the page's width within a budget; past it their
  // alternative text shows in their place.
  void picturesStayWithinTheBudget() {
    const QString tall = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(600, 12000).toBase64());
    Viewer v({{QStringLiteral("Pictures"), QStringLiteral("http://example.invalid/p"),
               QStringLiteral("<p>pictures</p><img src=\"") + tall + QStringLiteral("\" alt=\"first\"><img src=\"") +
                   tall + QStringLiteral("#2\" alt=\"second\"><img src=\"data:image/png;base64,") +
                   QString::fromLatin1(png(4000, 300).toBase64()) + QStringLiteral("\" alt=\"wide\">")}});
    v.open(QStringLiteral("Pictures"));
    QTRY_VERIFY(v.preview()->bodyInnerText().contains(QStringLiteral("[second]")));
    QVERIFY(!v.preview()->bodyInnerText().contains(QStringLiteral("[first]")));
    QVERIFY(v.preview()->picturePixels() <= PreviewBrowser::kPagePixelBudget);
    // The wide one was decoded at the width it is shown at.
    QTextDocument* document = v.preview()->document();
    bool wideScaled = false;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (!it.fragment().charFormat().isImageFormat()) continue;
        const QString name = it.fragment().charFormat().toImageFormat().name();
        const QImage image = v.resource(QUrl(name)).value<QImage>();
        if (image.height() < 300 && image.width() > 1) wideScaled = image.width() < PreviewBrowser::kReadingWidth;
      }
    }
    QVERIFY(wideScaled);
  }

  // Pictures just under the pixel cap are decoded at the size they are
  // shown at, never whole: with Qt refusing any picture of more than 16 MB
  // while the page shows, each 16000 x 1000 one (64 MB whole) still shows,
  // and the page's budget counts what is shown. Past the source pixels a
  // page may read (four such pictures), the others are their text.
  void widePicturesAreDecodedAtTheirShownSize() {
    const QString wide = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(16000, 1000).toBase64());
    QString pictures;
    for (int i = 0; i < 6; ++i) {
      pictures += QStringLiteral("<img alt=\"wide %1\" src=\"%2#%1\">").arg(i).arg(wide);
    }
    Viewer v({{QStringLiteral("Wide"), QStringLiteral("http://example.invalid/w"),
               QStringLiteral("<p>wide</p>") + pictures}});
    const int before = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(16);
    v.open(QStringLiteral("Wide"));
    QImageReader::setAllocationLimit(before);
    QCoreApplication::processEvents();  // alternative texts are put in from the
                                        // event loop
    const int fit = static_cast<int>(PreviewBrowser::kPageSourcePixelBudget / (16000 * 1000));
    for (int i = 0; i < 6; ++i) {
      QCOMPARE(v.preview()->bodyInnerText().contains(QStringLiteral("[wide %1]").arg(i)), i >= fit);
    }
    qint64 shown = 0;
    int decoded = 0;
    QTextDocument* document = v.preview()->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (!it.fragment().charFormat().isImageFormat()) continue;
        const QImage image = v.resource(QUrl(it.fragment().charFormat().toImageFormat().name())).value<QImage>();
        QVERIFY(image.width() <= PreviewBrowser::kReadingWidth);
        QVERIFY(image.height() <= 1 + 1000 * image.width() / 16000);
        shown += qint64(image.width()) * image.height();
        ++decoded;
      }
    }
    QCOMPARE(decoded, fit);
    QCOMPARE(v.preview()->picturePixels(), shown);
  }

  // Pictures that never finish keep only the preview's own share of the
  // connections to their host: a server that serves six connections of a
  // client at once, as many do, still answers a check of a feed there.
  void stalledPicturesLeaveChecksTheirConnections() {
    TestHttpServer pictures;
    pictures.setMostConnections(6);
    pictures.route(QStringLiteral("/stalled.png"), {.body = png(2, 2), .contentType = "image/png", .held = true});
    pictures.route(
        QStringLiteral("/other.xml"),
        {.body = rss({{QStringLiteral("Other"), QStringLiteral("http://example.invalid/o"), QStringLiteral("o")}})});
    QString stalled;
    for (int i = 0; i < 6; ++i) {
      stalled += QStringLiteral("<img alt=\"stalled\" src=\"") +
                 pictures.url(QStringLiteral("/stalled.png?%1").arg(i)).toString() + QStringLiteral("\">");
    }
    Viewer v({{QStringLiteral("Stalled"), QStringLiteral("http://example.invalid/s"),
               QStringLiteral("<p>s</p>") + stalled}});
    QSignalSpy held(&pictures, &TestHttpServer::requestHeld);
    v.open(QStringLiteral("Stalled"));
    QTRY_VERIFY(held.count() >= std::min(6, PreviewBrowser::kPicturesPerHost));
    QCOMPARE(v.preview()->pendingImages(), 6);

    std::optional<FeedCheckResult> result;
    FeedCheckRequest request;
    request.url = pictures.url(QStringLiteral("/other.xml")).toString();
    request.storePath = v.home.file(QStringLiteral("Data/other.fdb"));
    request.testConnectivity = false;
    QObject receiver;
    v.context.checks.submit(request, CheckQueue::Priority::Background, &receiver,
                            [&result](const FeedCheckResult& done) { result = done; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
    QVERIFY2(result->stored(), qPrintable(result->download.errorMessage));
    QCOMPARE(pictures.hits(QStringLiteral("/other.xml")), 1);
    QVERIFY(pictures.heldCount(QStringLiteral("/stalled.png")) <= PreviewBrowser::kPicturesPerHost);
  }

  // Pictures past the page's count, remote ones with "Load remote pictures"
  // off and inline ones that do not decode are their alternative text in the
  // page as it is built: the preview never walks its document once for each.
  void picturesPastTheBoundsAreTextInThePage() {
    TestHttpServer pictures;
    pictures.route(QStringLiteral("*"), {.body = png(2, 2), .contentType = "image/png"});
    QString many;
    QString broken;
    for (int i = 0; i < 300; ++i) {
      const QString number = QString::number(i);
      many += QStringLiteral("<img alt=\"picture ") + number + QStringLiteral("\" src=\"") +
              pictures.url(QStringLiteral("/p") + number + QStringLiteral(".png")).toString() + QStringLiteral("\">");
      broken += QStringLiteral("<img alt=\"broken ") + number + QStringLiteral("\" src=\"data:image/png;base64,") +
                QStringLiteral("iVBORw0KGgoAAAAN") + number + QStringLiteral("\">");
    }
    Viewer v(
        {{QStringLiteral("Many"), QStringLiteral("http://example.invalid/m"), QStringLiteral("<p>many</p>") + many},
         {QStringLiteral("Broken"), QStringLiteral("http://example.invalid/b"), broken}});
    v.open(QStringLiteral("Many"));
    QCOMPARE(v.preview()->pageSource().count(QStringLiteral("<img")), PreviewBrowser::kMaxImagesPerPage);
    // Already text, before any event is handled.
    QVERIFY(v.preview()->bodyInnerText().contains(QStringLiteral("[picture 299]")));
    QTRY_COMPARE(v.preview()->pendingImages(), 0);
    QVERIFY(static_cast<int>(pictures.requests().size()) <= PreviewBrowser::kMaxImagesPerPage);

    v.open(QStringLiteral("Broken"));
    QCOMPARE(v.preview()->pageSource().count(QStringLiteral("<img")), 0);
    QVERIFY(v.preview()->bodyInnerText().contains(QStringLiteral("[broken 0]")));
    QVERIFY(v.preview()->bodyInnerText().contains(QStringLiteral("[broken 299]")));

    const int before = static_cast<int>(pictures.requests().size());
    v.context.settings.remotePictures = 0;
    v.viewer->reloadOptions();
    v.open(QStringLiteral("Many"));
    QCOMPARE(v.preview()->pageSource().count(QStringLiteral("<img")), 0);
    QVERIFY(v.preview()->bodyInnerText().contains(QStringLiteral("[picture 0]")));
    QCOMPARE(static_cast<int>(pictures.requests().size()), before);
  }

  // Remote pictures come from <img> only, and their senders learn no more
  // than that Tidewell asked.
  void remotePicturesCarryNothingAboutTheReader() {
    TestHttpServer pictures;
    pictures.route(QStringLiteral("/pic.png"), {.body = png(20, 20), .contentType = "image/png"});
    pictures.route(QStringLiteral("*"), {.body = png(20, 20), .contentType = "image/png"});
    const QString base = pictures.url(QStringLiteral("/")).toString();
    Viewer v(
        {{QStringLiteral("Tracked"), QStringLiteral("http://example.invalid/t"),
          QStringLiteral("<p>tracked</p><img src=\"") + base + QStringLiteral("pic.png\">") +
              QStringLiteral("<table background=\"") + base + QStringLiteral("bg.png\"><tr><td>t</td></tr></table>") +
              QStringLiteral("<div style=\"background-image:url(") + base + QStringLiteral("css.png)\">d</div>") +
              QStringLiteral("<style>p{background:url(") + base + QStringLiteral("style.png)}</style>")}});
    v.platform.manager.cookieJar()->setCookiesFromUrl({QNetworkCookie("session", "secret")},
                                                      pictures.url(QStringLiteral("/")));
    v.open(QStringLiteral("Tracked"));
    QTRY_COMPARE(v.preview()->pendingImages(), 0);
    QCOMPARE(pictures.hits(QStringLiteral("/pic.png")), 1);
    QCOMPARE(static_cast<int>(pictures.requests().size()), 1);
    const TestHttpServer::Request& request = pictures.requests().front();
    QVERIFY(request.header("user-agent").startsWith("Tidewell/"));
    // Asked as the program's downloader asks for everything.
    QCOMPARE(request.header("cache-control"), QByteArray("no-cache"));
    QVERIFY(request.header("cookie").isEmpty());
    QVERIFY(request.header("referer").isEmpty());
  }

  // With "Load remote pictures" off, opening an item asks no server for
  // anything; the setting is kept with the application's.
  void remotePicturesOffMakeNoRequest() {
    TestHttpServer pictures;
    pictures.route(QStringLiteral("*"), {.body = png(20, 20), .contentType = "image/png"});
    Viewer v({{QStringLiteral("Quiet"), QStringLiteral("http://example.invalid/q"),
               QStringLiteral("<p>quiet</p><img alt=\"harbour\" src=\"") +
                   pictures.url(QStringLiteral("/pic.png")).toString() + QStringLiteral("\">")}});
    QCOMPARE(v.context.settings.remotePictures,
             qint16(1));  // on unless the user turns it off
    v.context.settings.remotePictures = 0;
    QVERIFY(v.context.settings.SaveAppSettings(false).ok());
    v.context.settings.remotePictures = 1;
    v.context.settings.LoadAppSettings();
    QCOMPARE(v.context.settings.remotePictures, qint16(0));

    v.open(QStringLiteral("Quiet"));
    QTRY_VERIFY(v.preview()->bodyInnerText().contains(QStringLiteral("[harbour]")));
    QCOMPARE(v.preview()->pendingImages(), 0);
    QCOMPARE(static_cast<int>(pictures.requests().size()), 0);
  }

  // A feed's own choice in the feed dialog wins over the setting, either
  // way; without one the setting holds.
  void aFeedsOwnPicturesChoiceWinsOverTheSetting() {
    struct Case {
      const char* title;
      qint16 setting;
      std::optional<bool> own;
      bool loads;
    };
    const QList<Case> cases{{"own off", 1, false, false}, {"own on", 0, true, true}, {"default", 1, {}, true}};
    TestHttpServer pictures;
    pictures.route(QStringLiteral("*"), {.body = png(20, 20), .contentType = "image/png"});
    QList<Item> items;
    for (const Case& c : cases) {
      items.append({QString::fromLatin1(c.title), QStringLiteral("http://example.invalid/") + c.title,
                    QStringLiteral("<p>x</p><img alt=\"harbour\" src=\"") +
                        pictures.url(QStringLiteral("/") + QString::fromLatin1(c.title).replace(' ', '_')).toString() +
                        QStringLiteral("\">")});
    }
    Viewer v(items);
    for (const Case& c : cases) {
      const QString title = QString::fromLatin1(c.title);
      v.context.settings.remotePictures = c.setting;
      QVERIFY(FeedOptions(v.viewer->itemStorePath()).setRemotePictures(c.own));
      v.viewer->reloadOptions();
      const int before = static_cast<int>(pictures.requests().size());
      v.open(title);
      if (c.loads) {
        QTRY_VERIFY2(static_cast<int>(pictures.requests().size()) == before + 1, c.title);
      } else {
        QTRY_VERIFY2(v.preview()->bodyInnerText().contains(QStringLiteral("[harbour]")), c.title);
        QCOMPARE(v.preview()->pendingImages(), 0);
        QCOMPARE(static_cast<int>(pictures.requests().size()), before);
      }
    }
  }

  // "Play", "View Online" and the preview's links hand the system web
  // addresses only; a mail link in the text reaches the mail program without
  // what a mail program would act on. Every refusal is told, once.
  void onlyWebAddressesLeaveTheProgram() {
    struct Case {
      const char* title;
      QString address;
      bool opens;
    };
    const QList<Case> cases{{"passwd", QStringLiteral("file:///etc/passwd"), false},
                            {"launcher", QStringLiteral("file:///usr/share/applications/evil.desktop"), false},
                            {"script", QStringLiteral("javascript:alert(document.cookie)"), false},
                            {"share", QStringLiteral("smb://fileserver/share/episode.mp3"), false},
                            {"mail", QStringLiteral("mailto:editor@example.invalid?attach=/etc/passwd&body=x"), false},
                            {"web", QStringLiteral("https://example.invalid/episode.mp3"), true}};
    QList<Item> items;
    // The item's link is the case's address, and so is its enclosure.
    for (const Case& c : cases) items.append({QString::fromLatin1(c.title), c.address, QStringLiteral("p"), c.address});
    items.append({QStringLiteral("path"), QStringLiteral("/etc/hostname"), QStringLiteral("p")});
    Viewer v(items);
    const QString refused = v.context.languages.getMessages(QStringLiteral("MSG_LNK_REFUSEDTITLE"));
    for (const char* action : {"play", "online"}) {
      for (const Case& c : cases) {
        v.platform.opened.clear();
        v.messages.clear();
        v.open(QString::fromLatin1(c.title));
        v.viewer->HandlePopupMenu(QString::fromLatin1(action));
        const QString what = QStringLiteral("%1 %2").arg(QLatin1String(action), QLatin1String(c.title));
        QVERIFY2(v.platform.opened == (c.opens ? QStringList{c.address} : QStringList{}), qPrintable(what));
        QVERIFY2(v.messages.titles() == (c.opens ? QStringList{} : QStringList{refused}), qPrintable(what));
      }
    }
    // A bare path is a relative link: it was resolved against the feed's own
    // address when the feed was read, so it is a web address by now.
    v.platform.opened.clear();
    v.open(QStringLiteral("path"));
    v.viewer->HandlePopupMenu(QStringLiteral("online"));
    QCOMPARE(v.platform.opened.size(), 1);
    QVERIFY(v.platform.opened[0].startsWith(QStringLiteral("http://127.0.0.1:")));
    QVERIFY(v.platform.opened[0].endsWith(QStringLiteral("/etc/hostname")));
    // The preview's own links follow the same rule, mail links included.
    v.platform.opened.clear();
    v.messages.clear();
    emit v.preview()->anchorClicked(QUrl(QStringLiteral("mailto:editor@example.invalid?attach=/etc/passwd")));
    emit v.preview()->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    emit v.preview()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    QCOMPARE(v.platform.opened, QStringList{QStringLiteral("mailto:editor@example.invalid")});
    QCOMPARE(v.messages.titles(), (QStringList{refused, refused}));
  }
};

QTEST_MAIN(HostileContentTest)
#include "HostileContentTest.moc"
