/*
 * Qt Test cases for the category dialog and the add/edit feed dialog, run against a temporary home
 * that holds a small feeds database and against a local HTTP server. Each test builds its own
 * Harness, which writes kDatabase, supplies a fake platform and counts the dialogs' reload
 * callbacks. Feed validation is asynchronous: pressing OK starts it and the dialog emits
 * validated() when it ends, so tests wait on that signal before checking the stage, the buttons
 * and the details frame. Results are judged by rereading the database file and the message titles
 * the fixture records.
 */
#include "app/AppContext.h"
#include "feeddb/mCategories.h"
#include "feeddb/mFeeds.h"
#include "feeddb/ui/frmAddFeed.h"
#include "feeddb/ui/frmCategory.h"
#include "feeds/FeedDates.h"
#include "feeds/FeedOptions.h"
#include "feeds/FeedParser.h"
#include "feeds/ItemStore.h"
#include "support/AppFixture.h"
#include "support/ScriptedMessages.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"
#include "support/ui/FakePlatform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

using namespace tidewell;
using tidewell::test::AppFixture;
using tidewell::test::ScriptedMessages;
using tidewell::test::TempHome;
using tidewell::test::TestHttpServer;

namespace {

// Two categories: News holds the feed Daily, type 0, whose id the edit test reuses, and Tech is
// empty, so a fresh load always lists News then Tech.
const QByteArray kDatabase =
    "<categories>"
    "<category name=\"News\"><feed name=\"Daily\" type=\"0\" id=\"11111111-2222-3333-4444-555555555555\">"
    "http://127.0.0.1/daily.xml</feed></category>"
    "<category name=\"Tech\"/>"
    "</categories>";

// RSS 2.0 with a channel title; the detection test expects type 0 and this title to replace the
// typed name.
const QByteArray kRss =
    "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Harbour News</title>"
    "<item><title>One</title></item></channel></rss>";
// The itunes namespace and summary make the dialog report type 2, with the channel title as the
// name.
const QByteArray kPodcast =
    "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\">"
    "<channel><title>Tide Talk</title><itunes:summary>Talk</itunes:summary></channel></rss>";
// An Atom feed with no feed-level title: the test expects type 1 and the hand-typed name left in
// place.
const QByteArray kAtomWithoutTitle =
    "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>x</title></entry></feed>";
// RSS 1.0 (RDF) with two items, the newer first, relative links and dc:date stamps, used to check
// detection, storage and item parsing.
const QByteArray kRss10 =
    "<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
    "xmlns=\"http://purl.org/rss/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
    "<channel rdf:about=\"http://estuary.example/\"><title>Estuary Wire</title><link>http://estuary.example/</link>"
    "</channel><item rdf:about=\"http://estuary.example/2\"><title>Two</title><link>/2</link>"
    "<dc:date>2026-12-08T07:30:00Z</dc:date></item><item rdf:about=\"http://estuary.example/1\"><title>One</title>"
    "<link>/1</link><dc:date>2026-12-07T07:30:00Z</dc:date></item></rdf:RDF>";
// Plain HTML with no alternate feed link, so validation reports "Invalid Feed Data Format!".
const QByteArray kHtml = "<html><body><p>Not a feed<br></body></html>";

// A fresh Harness per test or case, so every test starts from the same database bytes.
struct Harness : AppFixture {
  // Written in the constructor, before any dialog exists, so each dialog's Form_Load reads these
  // categories.
  Harness() { home.write(QStringLiteral("feeds.fdb"), kDatabase); }
  // Raw bytes, so tests can assert that a refused or cancelled action left the file byte-for-byte
  // unchanged.
  QByteArray database() const { return home.read(QStringLiteral("feeds.fdb")); }
  // categoryName must be set before Form_Load, which picks the matching combo entry; the default
  // empty name leaves the combo at index -1.
  std::unique_ptr<frmAddFeed> addFeed(const QString& category = {}) {
    // The callback only counts; an accepted save is expected to raise reloads to exactly 1.
    auto dialog = std::make_unique<frmAddFeed>(context, platform, [this] { ++reloads; });
    dialog->categoryName = category;
    dialog->Form_Load();
    return dialog;
  }

  // Tests set onModal to answer modal dialogs and connected to make the network look down.
  tidewell::test::FakePlatform platform;
  int reloads = 0;
};

// The first press starts the validation and returns; the dialog shows its
// outcome when validated() comes.
void validate(frmAddFeed& dialog) {
  // The spy is made before the click, so a validation that ends during the click is still caught.
  QSignalSpy validated(&dialog, &frmAddFeed::validated);
  dialog.btnOK()->click();
  // Twenty seconds leaves room for the 7-second delayed route, whose timeout must be reported
  // before this wait gives up.
  QVERIFY(validated.wait(20000));
}

}  // namespace

class FeedDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void categoryAddRefusesBlankAndAllowsTwins() {
    Harness h;
    // AddMode with an empty starting name; the lambda counts reloads.
    frmCategory dialog(h.context, frmCategory::AddMode, QString(), [&h] { ++h.reloads; });
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add/Edit Category"));
    QCOMPARE(dialog.btnOK()->text(), QStringLiteral("Add Category"));
    const QByteArray before = h.database();
    // Spaces only: the name is trimmed, so this counts as blank.
    dialog.txtCategoryName()->setText(QStringLiteral("   "));
    dialog.btnOK()->click();
    QCOMPARE(h.messages.titles(), QStringList{QStringLiteral("Category Name?")});
    QCOMPARE(h.messages.last().text, QStringLiteral("Please specify Name of Category."));
    // A refused name writes nothing and leaves the dialog open and not accepted.
    QCOMPARE(h.database(), before);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // Return in the box is the OK button; an existing name makes a second category.
    dialog.show();
    dialog.txtCategoryName()->setText(QStringLiteral("News"));
    QTest::keyClick(dialog.txtCategoryName(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(h.reloads, 1);
    QStringList names;
    mCategories(h.context.paths, h.messages).LoadCategories(names);
    // The twin is appended at the end rather than refused or merged.
    QCOMPARE(names, (QStringList{"News", "Tech", "News"}));
  }

  void categoryEditRenamesWithTheTreeRules() {
    struct Case {
      const char* typed;
      // Compared through QLatin1String, so "" matches the empty QString used when no message came.
      const char* title;  // message expected, "" for none
      bool closes;
      QStringList names;
    };
    // Each case starts over from News and Tech, renaming News.
    const Case cases[] = {
        {"  ", "Category Name?", false, {"News", "Tech"}},
        {"news", "", true, {"News", "Tech"}},  // unchanged (case aside): nothing written
        {"Tech", "Category Exists!", false, {"News", "Tech"}},
        {"World", "", true, {"World", "Tech"}},
    };
    for (const Case& c : cases) {
      Harness h;
      frmCategory dialog(h.context, frmCategory::EditMode, QStringLiteral("News"), [&h] { ++h.reloads; });
      QCOMPARE(dialog.btnOK()->text(), QStringLiteral("Save Details"));
      QCOMPARE(dialog.txtCategoryName()->text(), QStringLiteral("News"));
      dialog.txtCategoryName()->setText(QLatin1String(c.typed));
      dialog.btnOK()->click();
      QCOMPARE(h.messages.empty() ? QString() : h.messages.last().title, QLatin1String(c.title));
      QCOMPARE(dialog.result() == QDialog::Accepted, c.closes);
      QStringList names;
      mCategories(h.context.paths, h.messages).LoadCategories(names);
      QCOMPARE(names, c.names);
      // Only the real rename, "World", calls the reload callback once.
      QCOMPARE(h.reloads, QString(c.typed) == "World" ? 1 : 0);
    }
  }

  // Rows: the body served at /feed.xml, the expected TypeOfFeed and the expected channel name
  // after validation.
  void addFeedDetectsTypeAndStores_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::newRow("rss") << kRss << 0 << QStringLiteral("Harbour News");
    QTest::newRow("podcast") << kPodcast << 2 << QStringLiteral("Tide Talk");
    QTest::newRow("atom without title keeps the box") << kAtomWithoutTitle << 1 << QStringLiteral("typed by hand");
  }

  void addFeedDetectsTypeAndStores() {
    QFETCH(QByteArray, body);
    QFETCH(int, type);
    QFETCH(QString, title);
    Harness h;
    TestHttpServer server;
    server.route(QStringLiteral("/feed.xml"), {.body = body});
    auto dialog = h.addFeed(QStringLiteral("Tech"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Add New Feed ..."));
    QCOMPARE(dialog->cmbCategories()->currentText(), QStringLiteral("Tech"));
    // The details frame stays hidden until the address has been validated.
    QVERIFY(!dialog->fmDetails()->isVisibleTo(dialog.get()));
    // Typed before validation to show whether the feed's title replaces it.
    dialog->txtChannel()->setText(QStringLiteral("typed by hand"));
    dialog->txtURL()->setText(server.url(QStringLiteral("/feed.xml")).toString());
    validate(*dialog);
    QVERIFY2(h.messages.empty(), qPrintable(h.messages.titles().join(", ")));
    QCOMPARE(int(dialog->TypeOfFeed()), type);
    // Success moves to stage "ok": the button becomes OK, the address is locked and the details
    // appear.
    QCOMPARE(dialog->stage(), QStringLiteral("ok"));
    QCOMPARE(dialog->btnOK()->text(), QStringLiteral("OK"));
    QVERIFY(!dialog->txtURL()->isEnabled());
    QVERIFY(dialog->btnCancel()->isEnabled());
    QVERIFY(dialog->fmDetails()->isVisibleTo(dialog.get()));
    QCOMPARE(dialog->txtChannel()->text(), title);
    // The validation download asks for an uncached copy.
    QCOMPARE(server.requests().front().header("cache-control"), QByteArray("no-cache"));

    // The second press, in stage "ok", saves the feed.
    dialog->btnOK()->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(h.reloads, 1);
    const QByteArray db = h.database();
    // The record is stored as name, then type, for example name="Harbour News" type="0".
    QVERIFY(db.contains(QStringLiteral("name=\"%1\" type=\"%2\"").arg(title).arg(type).toUtf8()));
    QVERIFY(db.contains(server.url(QStringLiteral("/feed.xml")).toString().toUtf8()));
  }

  void addFeedFailuresStayInTheFirstStage_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("blank address") << QString() << QStringLiteral("Feed URL?");
    // The 7000 ms delay outlasts the dialog's wait, so it reports a timeout instead of the feed.
    QTest::newRow("7-second server") << QStringLiteral("/slow") << QStringLiteral("Timeout Error!");
    QTest::newRow("html page") << QStringLiteral("/page.html") << QStringLiteral("Invalid Feed Data Format!");
    // Well-formed XML whose root is no known feed format.
    QTest::newRow("xml but no feed") << QStringLiteral("/error.xml") << QStringLiteral("Feed Type Not Supported!");
  }

  void addFeedFailuresStayInTheFirstStage() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    Harness h;
    TestHttpServer server;
    server.route(QStringLiteral("/slow"), {.body = kRss, .delayMs = 7000});
    server.route(QStringLiteral("/page.html"), {.body = kHtml, .contentType = "text/html"});
    server.route(QStringLiteral("/error.xml"), {.body = "<error><code>42</code></error>"});
    auto dialog = h.addFeed();
    const QByteArray before = h.database();
    // The blank row types two spaces, which trim to nothing.
    dialog->txtURL()->setText(path.isEmpty() ? QStringLiteral("  ") : server.url(path).toString());
    if (path.isEmpty()) {
      dialog->btnOK()->click();  // refused before anything is sent
    } else {
      validate(*dialog);
    }
    // Each failure gives exactly one message, and the dialog stays in stage "proceed" with the
    // address editable.
    QCOMPARE(h.messages.titles(), QStringList{title});
    QCOMPARE(dialog->stage(), QStringLiteral("proceed"));
    QCOMPARE(dialog->btnOK()->text(), QStringLiteral("Proceed..."));
    QVERIFY(dialog->txtURL()->isEnabled());
    QVERIFY(dialog->btnCancel()->isEnabled());
    QVERIFY(!dialog->fmDetails()->isVisibleTo(dialog.get()));
    QCOMPARE(h.database(), before);
  }

  // Cancel while the address is validated stops the download, quietly, and
  // leaves the dialog open to edit the address; a second Cancel closes it.
  // The held answer never comes: only the abort ends the wait before the
  // time limit, which would say "Timeout Error!".
  void cancelStopsTheValidation_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("held");
    QTest::newRow("the feed's download") << QStringLiteral("/feed.xml") << QStringLiteral("/feed.xml");
    // The page lists /alt.xml first and /feed.xml second, so the held request is the page's first
    // offer.
    QTest::newRow("a feed the page offers") << QStringLiteral("/page.html") << QStringLiteral("/alt.xml");
  }

  void cancelStopsTheValidation() {
    QFETCH(QString, path);
    QFETCH(QString, held);
    Harness h;
    TestHttpServer server;
    // A held route never answers; the server emits requestHeld with the path instead.
    server.route(QStringLiteral("/feed.xml"), {.body = kRss, .held = true});
    server.route(QStringLiteral("/alt.xml"), {.body = kRss, .held = true});
    server.route(QStringLiteral("/page.html"),
                 {.body = "<html><head><link rel=\"alternate\" type=\"application/rss+xml\" href=\"/alt.xml\">"
                          "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/feed.xml\"></head></html>",
                  .contentType = "text/html"});
    auto dialog = h.addFeed();
    int asked = 0;
    // The list of the page's feeds is answered with its first entry.
    h.platform.onModal = [&asked](QDialog&) { return ++asked, int(QDialog::Accepted); };
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QByteArray before = h.database();
    dialog->txtURL()->setText(server.url(path).toString());
    bool enabledWhileWaiting = false;
    // Runs while the held request waits: OK must be disabled and Cancel enabled, and clicking
    // Cancel aborts the download.
    connect(&server, &TestHttpServer::requestHeld, dialog.get(), [&](const QString& which) {
      if (which != held) return;
      QCOMPARE(dialog->btnOK()->isEnabled(), false);
      enabledWhileWaiting = dialog->btnCancel()->isEnabled();
      dialog->btnCancel()->click();
    });
    QSignalSpy validated(dialog.get(), &frmAddFeed::validated);
    // The click returns before validation ends, so the label can be read while the request is
    // still held.
    dialog->btnOK()->click();
    // The press returned at once: the validation goes on without the dialog waiting in it.
    QCOMPARE(dialog->btnOK()->text(), QStringLiteral("Validating..."));
    QVERIFY(validated.wait(20000));
    QVERIFY(enabledWhileWaiting);
    QVERIFY2(h.messages.empty(), qPrintable(h.messages.titles().join(", ")));
    // No modal was raised, and /feed.xml was requested only in the row that held it.
    QCOMPARE(asked, 0);
    QCOMPARE(server.hits(QStringLiteral("/feed.xml")), held == QStringLiteral("/feed.xml") ? 1 : 0);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(dialog->stage(), QStringLiteral("proceed"));
    QCOMPARE(dialog->btnOK()->text(), QStringLiteral("Proceed..."));
    QVERIFY(dialog->btnOK()->isEnabled());
    QVERIFY(dialog->txtURL()->isEnabled());
    QVERIFY(!dialog->fmDetails()->isVisibleTo(dialog.get()));
    // -1: no feed type was recorded by the aborted validation.
    QCOMPARE(int(dialog->TypeOfFeed()), -1);
    QCOMPARE(h.database(), before);

    // Not validating: Cancel closes the dialog, and nothing was stored.
    dialog->btnCancel()->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(h.database(), before);
  }

  void typedCategoryIsCreatedAndTwoAddsMakeTwoFeeds() {
    Harness h;
    TestHttpServer server;
    server.route(QStringLiteral("/feed.xml"), {.body = kRss});
    server.route(QStringLiteral("/other.xml"), {.body = kRss});
    // Two addresses: the same one twice is refused (SubscribeTest).
    for (const char* path : {"/feed.xml", "/other.xml"}) {
      auto dialog = h.addFeed();
      // With no category passed, the combo starts with nothing selected.
      QCOMPARE(dialog->cmbCategories()->currentIndex(), -1);
      dialog->txtURL()->setText(server.url(QString::fromLatin1(path)).toString());
      validate(*dialog);
      // A typed name that is not yet a category; the first save creates it and the second reuses
      // it, so it appears once.
      dialog->cmbCategories()->setEditText(QStringLiteral("Harbour.Local"));
      dialog->btnOK()->click();
      QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }
    QStringList names;
    mCategories(h.context.paths, h.messages).LoadCategories(names);
    QCOMPARE(names, (QStringList{"News", "Tech", "Harbour.Local"}));
    // Both records took the channel title, so the name occurs twice.
    QCOMPARE(h.database().count("Harbour News"), 2);
    QVERIFY(h.messages.empty());
  }

  void blankCategoryIsRefused() {
    Harness h;
    TestHttpServer server;
    server.route(QStringLiteral("/feed.xml"), {.body = kRss});
    auto dialog = h.addFeed();
    dialog->txtURL()->setText(server.url(QStringLiteral("/feed.xml")).toString());
    validate(*dialog);
    const QByteArray before = h.database();
    // No category was chosen or typed after validation.
    dialog->btnOK()->click();
    // Asked for, not reported as a category that could not be created.
    QCOMPARE(h.messages.titles(), QStringList{QStringLiteral("Category?")});
    QCOMPARE(h.database(), before);
    QVERIFY(dialog->result() != QDialog::Accepted);
  }

  void editModeKeepsTheCategoryAndRewritesInPlace() {
    Harness h;
    TestHttpServer server;
    server.route(QStringLiteral("/daily.xml"), {.body = kRss});
    frmAddFeed dialog(h.context, h.platform, [&h] { ++h.reloads; });
    // EditMode, FeedID and categoryName are set before Form_Load, which uses them to title the
    // dialog and lock the category combo.
    dialog.EditMode = 1;
    dialog.FeedID = QStringLiteral("11111111-2222-3333-4444-555555555555");
    dialog.categoryName = QStringLiteral("News");
    dialog.txtChannel()->setText(QStringLiteral("Daily"));
    dialog.txtURL()->setText(server.url(QStringLiteral("/daily.xml")).toString());
    dialog.Form_Load();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Feed Details ..."));
    QVERIFY(!dialog.cmbCategories()->isEnabled());
    QCOMPARE(dialog.cmbCategories()->currentText(), QStringLiteral("News"));
    validate(dialog);
    // The name the user gave the feed stays; the channel's title does not undo it.
    QCOMPARE(dialog.txtChannel()->text(), QStringLiteral("Daily"));
    dialog.btnOK()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Looked up by the existing id to show the record was rewritten in place rather than added
    // again.
    const std::optional<FeedRecord> feed =
        mFeeds(h.context.paths, h.messages).FindFeed(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    QVERIFY(feed.has_value());
    QCOMPARE(feed->name, QStringLiteral("Daily"));
    QCOMPARE(feed->category, QStringLiteral("News"));
    QCOMPARE(feed->url, server.url(QStringLiteral("/daily.xml")).toString());
  }

  // An RSS 1.0 feed is subscribed as RSS, its items then read like any
  // other's; the feed's own retention and pictures choices go into its item
  // store.
  void rss10FeedIsAcceptedAndChecksNormally() {
    Harness h;
    TestHttpServer server;
    server.route(QStringLiteral("/rdf.xml"), {.body = kRss10});
    auto dialog = h.addFeed(QStringLiteral("News"));
    // While the default retention is checked, the item count cannot be edited.
    QVERIFY(dialog->chkKeepDefault()->isChecked());
    QVERIFY(!dialog->spnKeepItems()->isEnabled());
    const QString url = server.url(QStringLiteral("/rdf.xml")).toString();
    dialog->txtURL()->setText(url);
    validate(*dialog);
    QCOMPARE(h.messages.titles(), QStringList());
    QCOMPARE(dialog->stage(), QStringLiteral("ok"));
    QCOMPARE(dialog->TypeOfFeed(), qint16(0));
    QCOMPARE(dialog->txtChannel()->text(), QStringLiteral("Estuary Wire"));
    dialog->chkKeepDefault()->setChecked(false);
    QVERIFY(dialog->spnKeepItems()->isEnabled());
    dialog->spnKeepItems()->setValue(100);
    dialog->chkKeepUnread()->setChecked(true);
    QCOMPARE(dialog->cmbPictures()->currentIndex(), 0);  // as set for all feeds
    dialog->cmbPictures()->setCurrentIndex(2);           // do not load
    dialog->btnOK()->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    const QByteArray db = h.database();
    const QByteArray stored = "name=\"Estuary Wire\" type=\"0\" id=\"";
    const qsizetype at = db.indexOf(stored);
    QVERIFY2(at >= 0, db.constData());
    // The id follows the matched text and is 36 characters, the same form as the ids in kDatabase.
    const QString id = QString::fromUtf8(db.mid(at + stored.size(), 36));
    // The dialog's 100 items and keep-unread choice reach the feed's own item store.
    QCOMPARE(ItemStore(h.context.paths.itemStore(id)).ReadRetention(), (RetentionPolicy{100, 0, true}));
    // Picture index 2 is stored as false; index 0 stores nothing, as the edit below shows.
    QCOMPARE(FeedOptions(h.context.paths.itemStore(id)).remotePictures(), std::optional<bool>(false));

    // Parses the same bytes as type 0, resolving relative links against the feed's address.
    const ParseResult parsed = ParseFeedItems(0, kRss10, {}, QUrl(url));
    QCOMPARE(parsed.count(), 2);
    // items[1] is "One", the second in document order; its link /1 resolves to the server's host
    // and port.
    QCOMPARE(parsed.items[1].link, QStringLiteral("http://127.0.0.1:%1/1").arg(server.url(QString()).port()));
    // The key is the date as yyyyMMddHHmmss: 2026-12-07T07:30:00Z gives 20261207073000.
    QCOMPARE(DateKey(parsed.items[1]), QStringLiteral("20261207073000"));

    // Editing shows the choice and can hand the feed back to the default.
    frmAddFeed edit(h.context, h.platform, [&h] { ++h.reloads; });
    edit.EditMode = 1;
    edit.FeedID = id;
    edit.categoryName = QStringLiteral("News");
    edit.txtURL()->setText(url);
    edit.Form_Load();
    // Form_Load reads the stored per-feed choices back into the controls.
    QVERIFY(!edit.chkKeepDefault()->isChecked());
    QCOMPARE(edit.spnKeepItems()->value(), 100);
    QCOMPARE(edit.cmbPictures()->currentIndex(), 2);
    validate(edit);
    edit.chkKeepDefault()->setChecked(true);
    edit.cmbPictures()->setCurrentIndex(0);
    edit.btnOK()->click();
    QCOMPARE(edit.result(), int(QDialog::Accepted));
    // Going back to the defaults removes both per-feed values instead of storing default ones.
    QVERIFY(!ItemStore(h.context.paths.itemStore(id)).ReadRetention().has_value());
    QVERIFY(!FeedOptions(h.context.paths.itemStore(id)).remotePictures().has_value());
  }

  void offlineCancelledLeavesTheDialogAsItWas() {
    Harness h;
    auto dialog = h.addFeed();
    // With connected false the dialog asks Retry/Cancel; answering false cancels.
    h.platform.connected = false;
    h.messages.answerRetryCancel(false);
    dialog->txtURL()->setText(QStringLiteral("http://127.0.0.1:9/feed.xml"));
    validate(*dialog);
    // Cancelling the offline prompt shows only the no-Internet message and returns to stage
    // "proceed".
    QCOMPARE(h.messages.titles(), QStringList{QStringLiteral("Failed to access Internet!")});
    QCOMPARE(dialog->stage(), QStringLiteral("proceed"));
  }
};

// Builds the application object and runs every private slot, feeding each _data function's rows to
// its test.
QTEST_MAIN(FeedDialogsTest)
#include "FeedDialogsTest.moc"
