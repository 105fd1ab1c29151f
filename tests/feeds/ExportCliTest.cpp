/*
 * Runs the command-line export of a stored item to HTML and text, and checks the result as a
 * browser would read it. parse() walks the exported bytes with the Gumbo HTML5 parser into a
 * Document of element names, attributes, title, Content-Security-Policy and charset. The first
 * test stores an item whose every field carries markup and script, then checks that the HTML keeps
 * only http(s) links and pictures with no handlers or script-bearing elements, that the text keeps
 * the wording, and the exit codes of refused forms. The second switches remote pictures off
 * globally through config and per feed through FeedOptions, and checks the export drops the remote
 * picture.
 */
#include "core/clsMD5.h"
#include "feeds/FeedOptions.h"
#include "feeds/ItemExport.h"
#include "feeds/ItemStore.h"
#include "support/CliRunner.h"
#include "support/TempHome.h"

#include <gumbo.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tidewell {
namespace {

using test::CliRun;
using test::runCli;
using test::TempHome;

// The feed id used both to build the item store's path and on the export command line, so the
// command finds the stored item.
const QString kFeed = QStringLiteral("9F8E7D6C-5B4A-4392-8170-6F5E4D3C2B1A");

// What a browser would see in the exported document, read by an HTML5 parser.
struct Document {
  // Every element name in depth-first document order, including those the HTML5 parser inserts on
  // its own, such as html, head and body.
  std::vector<QString> elements;
  // Attributes of all elements flattened into one list, so a check covers every attribute wherever
  // it sits.
  std::vector<std::pair<QString, QString>> attributes;  // name, value
  QString title;
  QString csp;
  bool utf8 = false;
};

// Parses the bytes as HTML5 and copies what the checks need into QStrings; the Gumbo output is
// destroyed before returning, so the Document keeps no pointer into it.
Document parse(const QByteArray& html) {
  Document doc;
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), size_t(html.size()));
  // An explicit stack instead of recursion; children are pushed in reverse below so they pop in
  // document order, and non-element nodes such as text are skipped.
  std::vector<const GumboNode*> stack{output->root};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT) continue;
    const GumboElement& element = node->v.element;
    const QString name = QString::fromUtf8(gumbo_normalized_tagname(element.tag));
    doc.elements.push_back(name);
    for (unsigned i = 0; i < element.attributes.length; ++i) {
      const auto* a = static_cast<const GumboAttribute*>(element.attributes.data[i]);
      doc.attributes.emplace_back(QString::fromUtf8(a->name), QString::fromUtf8(a->value));
    }
    if (element.tag == GUMBO_TAG_META) {
      const GumboAttribute* equiv = gumbo_get_attribute(&element.attributes, "http-equiv");
      const GumboAttribute* content = gumbo_get_attribute(&element.attributes, "content");
      const GumboAttribute* charset = gumbo_get_attribute(&element.attributes, "charset");
      // Only a meta whose http-equiv is exactly Content-Security-Policy counts; a later such meta
      // overwrites an earlier one.
      if (equiv && content && std::strcmp(equiv->value, "Content-Security-Policy") == 0) {
        doc.csp = QString::fromUtf8(content->value);
      }
      // The charset is compared case-insensitively, so UTF-8 and utf-8 both set utf8.
      if (charset && QString::fromUtf8(charset->value).compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0) {
        doc.utf8 = true;
      }
    }
    // The title is read only when it has exactly one child, which inside a title element is its
    // text node; an empty title leaves the field empty.
    if (element.tag == GUMBO_TAG_TITLE && element.children.length == 1) {
      doc.title = QString::fromUtf8(static_cast<const GumboNode*>(element.children.data[0])->v.text.text);
    }
    for (unsigned i = element.children.length; i > 0; --i) {
      stack.push_back(static_cast<const GumboNode*>(element.children.data[i - 1]));
    }
  }
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return doc;
}

TEST(ExportCli, TheDocumentRunsNothingAndLoadsOnlyPictures) {
  TempHome home;
  FeedItem item;
  // Every field carries markup: the title script tags, the link and media a quote that would close
  // an attribute, the description script, an error handler, a javascript: link, an iframe and an
  // svg load handler.
  item.title = QStringLiteral("<script>alert(1)</script>Harbour \"news\" [[desc]]");
  item.link = QStringLiteral("http://harbour.invalid/a\"><script>document.title=\"PWNED\"</script>");
  item.media = QStringLiteral("http://harbour.invalid/a.mp3\" onclick=\"alert(2)");
  item.description = QStringLiteral(
      "<p>Tide tables</p><script>document.title='SCRIPT RAN'</script>"
      "<img src=\"x\" onerror=\"fetch('http://127.0.0.1:9/'+location)\">"
      "<img src=\"https://harbour.invalid/p.png\" alt=\"pier\"><a href=\"javascript:alert(3)\">more</a>"
      "<iframe src=\"file:///etc/passwd\"></iframe><svg onload=\"alert(4)\"></svg>");
  item.day = QStringLiteral("07");
  item.month = QStringLiteral("Sep");
  item.year = QStringLiteral("2002");
  item.time = QStringLiteral("00:00:01");
  // The id is the MD5 hash of the link; the export command looks the item up by it.
  item.id = clsMD5().GetMD5(item.link);
  ItemStore(home.paths().itemStore(kFeed)).AddItemToStore(item);
  const QStringList base = {QStringLiteral("--home"), home.path(), QStringLiteral("export"), kFeed, item.id};

  // On success the command prints a JSON object naming the format and the item; exit 0 is required
  // before the file is read.
  CliRun run = runCli(base + QStringList{QStringLiteral("--html"), home.file(QStringLiteral("item.html"))});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject answer = QJsonDocument::fromJson(run.out).object();
  EXPECT_EQ(answer.value(QStringLiteral("format")).toString(), QStringLiteral("html"));
  EXPECT_EQ(answer.value(QStringLiteral("item")).toString(), item.id);

  const QByteArray html = home.read(QStringLiteral("item.html"));
  const Document doc = parse(html);
  EXPECT_TRUE(doc.utf8);
  // The policy in the meta element must equal the exported constant character for character.
  EXPECT_EQ(doc.csp.toStdString(), ItemExport::kContentSecurityPolicy);
  // The title is shown as text: its markup goes, what it says stays.
  const QString shownTitle = QStringLiteral("Harbour \"news\" [[desc]]");
  // Read as HTML, the title keeps its text: the script element and its content are gone while the
  // quotes and brackets survive.
  EXPECT_EQ(doc.title, shownTitle);
  for (const QString& element : doc.elements) {
    EXPECT_NE(element, QStringLiteral("script"));
    EXPECT_NE(element, QStringLiteral("iframe"));
    EXPECT_NE(element, QStringLiteral("svg"));
  }
  int pictures = 0;
  for (const auto& [name, value] : doc.attributes) {
    // No attribute of any element may be an event handler, whatever the element.
    EXPECT_FALSE(name.startsWith(QLatin1String("on"))) << name.toStdString() << "=" << value.toStdString();
    if (name == QLatin1String("href") || name == QLatin1String("src")) {
      const QString scheme = QUrl(value).scheme();
      // Each link or picture address must be http or https, which excludes javascript: and file:,
      // and may hold no quote or angle bracket left from the crafted link and media values.
      EXPECT_TRUE(scheme == QLatin1String("http") || scheme == QLatin1String("https")) << value.toStdString();
      EXPECT_FALSE(value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('<'))) << value.toStdString();
    }
    if (name == QLatin1String("src")) ++pictures;
  }
  EXPECT_EQ(pictures, 2);  // "x" is a picture on the item's server, without its handler
  EXPECT_TRUE(html.contains("Tide tables"));
  EXPECT_FALSE(html.contains("SCRIPT RAN"));
  // Lower-casing the raw bytes catches a script tag in any letter case, not only what the parser
  // built.
  EXPECT_FALSE(html.toLower().contains("<script"));

  run = runCli(base + QStringList{QStringLiteral("--text"), home.file(QStringLiteral("item.txt"))});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString text = QString::fromUtf8(home.read(QStringLiteral("item.txt")));
  EXPECT_TRUE(text.startsWith(shownTitle));
  EXPECT_TRUE(text.contains(QStringLiteral("Tide tables")));
  // The text export joins day, month, year and time with single spaces.
  EXPECT_TRUE(text.contains(QStringLiteral("07 Sep 2002 00:00:01")));
  EXPECT_FALSE(text.contains(QStringLiteral("SCRIPT RAN")));
  EXPECT_FALSE(text.contains(QStringLiteral("fetch(")));

  // An unknown item, and the forms the command refuses.
  run = runCli({QStringLiteral("--home"), home.path(), QStringLiteral("export"), kFeed, QString(32, QLatin1Char('0')),
                QStringLiteral("--html"), home.file(QStringLiteral("none.html"))});
  // An id of 32 zeros names no stored item: exit 1 and no file written.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("none.html"))));
  run = runCli(base);
  // Exit 2 marks a usage error: no output form given, or --html and --text together.
  EXPECT_EQ(run.exitCode, 2);
  run = runCli(
      base + QStringList{QStringLiteral("--html"), QStringLiteral("a"), QStringLiteral("--text"), QStringLiteral("b")});
  EXPECT_EQ(run.exitCode, 2);
}

// With "Load remote pictures" off, for all feeds or for the feed, the
// exported document names no remote picture (its alternative text stands in
// its place) and its policy would load none either.
TEST(ExportCli, RemotePicturesOffLeaveTheExportToo) {
  TempHome home;
  FeedItem item;
  item.title = QStringLiteral("Pier");
  item.link = QStringLiteral("http://harbour.invalid/pier");
  // The picture sits on its own host with a query string, so its absence can be checked by the
  // host name alone.
  item.description = QStringLiteral("<p>pier</p><img src=\"https://tracker.invalid/p.png?user=42\" alt=\"pier\">");
  item.id = clsMD5().GetMD5(item.link);
  ItemStore(home.paths().itemStore(kFeed)).AddItemToStore(item);
  const QString file = home.file(QStringLiteral("item.html"));
  const QStringList exportIt = {QStringLiteral("--home"), home.path(), QStringLiteral("export"), kFeed, item.id,
                                QStringLiteral("--html"), file};
  // Runs the same export each time and returns the file's bytes; the label only tags a failing
  // exit code.
  const auto exportedPictures = [&](const char* when) {
    const CliRun run = runCli(exportIt);
    EXPECT_EQ(run.exitCode, 0) << when << ": " << run.err.toStdString();
    return home.read(QStringLiteral("item.html"));
  };
  EXPECT_TRUE(exportedPictures("on").contains("https://tracker.invalid/p.png"));

  // config set app pics 0 turns remote pictures off for every feed.
  ASSERT_EQ(runCli({QStringLiteral("--home"), home.path(), QStringLiteral("config"), QStringLiteral("set"),
                    QStringLiteral("app"), QStringLiteral("pics"), QStringLiteral("0")})
                .exitCode,
            0);
  QByteArray html = exportedPictures("off for all");
  EXPECT_FALSE(html.contains("tracker.invalid")) << html.toStdString();
  // The picture's alt text, in brackets, stands where the picture was.
  EXPECT_TRUE(html.contains("[pier]"));
  // The policy switches to the no-remote variant, so even a remote address left in the body would
  // not load.
  EXPECT_EQ(parse(html).csp.toStdString(), ItemExport::kContentSecurityPolicyNoRemote);

  // With the global setting back on, the feed's own choice, set next through FeedOptions on the
  // feed's store, must remove the picture by itself.
  ASSERT_EQ(runCli({QStringLiteral("--home"), home.path(), QStringLiteral("config"), QStringLiteral("set"),
                    QStringLiteral("app"), QStringLiteral("pics"), QStringLiteral("1")})
                .exitCode,
            0);
  ASSERT_TRUE(FeedOptions(home.paths().itemStore(kFeed)).setRemotePictures(false));
  html = exportedPictures("off for the feed");
  EXPECT_FALSE(html.contains("tracker.invalid")) << html.toStdString();
}

}  // namespace
}  // namespace tidewell
