/*
 * Runs the tidewell-cli program as a separate process against a temporary home, then checks its
 * output, its exit codes and the feeds database it leaves behind. cli runs one command with --home
 * set to the fixture's folder and returns the exit code, stdout and stderr. listJson and feedIds
 * read the one-line JSON of "list --json" to find feeds by category. The tests cover a first start
 * in a fresh folder, editing categories and feeds, the confirmation needed to move a feed, usage
 * errors with exit code 2, and a damaged database that every command refuses with exit code 1,
 * leaving the file untouched.
 */
#include "FeedDbFixture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace tidewell::test {
namespace {

// exitCode keeps -1 when the process did not end normally.
struct CliRun {
  int exitCode = -1;
  QString out;
  QString err;
};

class CliRoundTrip : public FeedDbFixture {
 protected:
  CliRun cli(const QStringList& args) {
    QProcess process;
    // The program is taken from the build's bin folder, and --home always comes before the
    // command's own arguments.
    process.setProgram(TempHome::binDir() + QStringLiteral("/tidewell-cli"));
    process.setArguments(QStringList{QStringLiteral("--home"), home.path()} + args);
    process.start();
    // A run that times out is reported with its arguments, but whatever output was read is still
    // returned.
    EXPECT_TRUE(process.waitForFinished(30000)) << str(args.join(' '));
    // A crash maps to -1, so it can never be mistaken for the success code 0 or the error codes 1
    // and 2.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
  }

  QJsonObject listJson() {
    const CliRun run = cli({"list", "--json"});
    EXPECT_EQ(run.exitCode, 0) << str(run.err);
    // Exactly one newline means the whole JSON document sits on a single terminated line.
    EXPECT_EQ(run.out.count('\n'), 1) << "one JSON object on one line";
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
  }

  // The feed ids of the category, in order.
  QStringList feedIds(const QString& category) {
    // Category names are matched exactly here. A missing category returns a one-element marker
    // list, so a comparison fails with a readable value instead of an empty list.
    for (const auto& value : listJson()["categories"].toArray()) {
      const QJsonObject object = value.toObject();
      if (object["name"].toString() != category) continue;
      QStringList ids;
      for (const auto& feed : object["feeds"].toArray()) ids << feed.toObject()["id"].toString();
      return ids;
    }
    return {"<no such category>"};
  }
};

// Ids of two feeds in the sample.fdb fixture.
const QString kVerge = QStringLiteral("796A7FE4-E719-4830-814F-EBFCC521DFF1");
const QString kBbc = QStringLiteral("330B0EE3-1D99-4938-ACCE-30808E2C6945");

// A new folder starts with the shipped feeds whichever program comes first,
// and a database that exists, even an empty one, is never replaced.
TEST_F(CliRoundTrip, ANewFolderStartsWithTheShippedFeeds) {
  // The shipped database beside the binary is the reference for what a fresh folder must receive.
  QFile shipped(TempHome::binDir() + QStringLiteral("/default.fdb"));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  const QByteArray defaults = shipped.readAll();
  for (const char* command : {"list", "unread"}) {  // the full program and the front
    SCOPED_TRACE(command);
    // Each command gets its own fresh home, so each one does the first-start setup by itself.
    TempHome fresh;
    QProcess process;
    process.start(TempHome::binDir() + QStringLiteral("/tidewell-cli"),
                  {QStringLiteral("--home"), fresh.path(), QString::fromLatin1(command)});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The new database must be a byte-for-byte copy that can be written, and a Data folder must be
    // created next to it.
    EXPECT_EQ(fresh.read(QStringLiteral("feeds.fdb")), defaults);
    EXPECT_TRUE(QFileInfo(fresh.file(QStringLiteral("feeds.fdb"))).isWritable());
    EXPECT_TRUE(QFileInfo(fresh.file(QStringLiteral("Data"))).isDir());
  }
  // The fixture's own home then gets an empty but existing database, which list shows as the root
  // alone and leaves unchanged.
  useBytes("<categories/>");
  EXPECT_EQ(cli({"list"}).out, "Subscribed Feeds\n");
  EXPECT_EQ(dbText(), "<categories/>");
}

TEST_F(CliRoundTrip, CategoriesFromAnEmptyDatabase) {
  useBytes("<categories/>");
  CliRun run = cli({"list"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "Subscribed Feeds\n");

  // The listing is sorted and indented by two spaces, which is why "Arts & Crafts" comes before
  // "Tech" below.
  EXPECT_EQ(cli({"add-category", "Tech"}).exitCode, 0);
  EXPECT_EQ(cli({"add-category", "Arts & Crafts"}).exitCode, 0);
  run = cli({"add-category", "   "});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Category Name?: Please specify Name of Category.\n");

  run = cli({"list"});
  EXPECT_EQ(run.out, "Subscribed Feeds\n  Arts & Crafts\n  Tech\n");

  // Lookup and the duplicate check both ignore case: "tech" finds Tech, and "ARTS & CRAFTS"
  // clashes with the existing category.
  run = cli({"rename-category", "tech", "ARTS & CRAFTS"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Category Exists!: Category with same Name already exists. Try some other Category Name ...\n");
  EXPECT_EQ(cli({"rename-category", "tech", "TECH"}).exitCode, 1);  // unchanged name: nothing written
  EXPECT_EQ(cli({"rename-category", "tech", "Technology"}).exitCode, 0);
  run = cli({"rename-category", "Gone", "Here"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.startsWith("Alert!: Application failed to access Category named \"Gone\"")) << str(run.err);

  // Deleting also ignores case. A second delete fails with the name in its error.
  EXPECT_EQ(cli({"delete-category", "technology"}).exitCode, 0);
  run = cli({"delete-category", "technology"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("technology")) << str(run.err);
  // Only Arts & Crafts remains, with its ampersand escaped in the stored XML.
  EXPECT_EQ(dbText(), "<categories><category name=\"Arts &amp; Crafts\"/></categories>");
}

TEST_F(CliRoundTrip, MovingAndDeletingFeeds) {
  useFixture("sample.fdb");
  const QJsonObject all = listJson();
  const QJsonArray cats = all["categories"].toArray();
  // The fixture has four categories, and Technology is the last.
  ASSERT_EQ(cats.size(), 4);
  EXPECT_EQ(cats[3]["name"].toString(), "Technology");
  // "account": a local feed belongs to none; "lastError": it has never failed.
  EXPECT_EQ(cats[3]["feeds"][1].toObject(), QJsonObject({{"name", "The Verge"},
                                                         {"type", 1},
                                                         {"id", kVerge},
                                                         {"url", "https://www.theverge.com/rss/index.xml"},
                                                         {"account", ""},
                                                         {"lastError", QJsonValue::Null}}));
  EXPECT_EQ(cats[2].toObject()["feeds"].toArray()[0].toObject()["type"].toInt(), 2);

  // Without --yes the question is answered No.
  const QByteArray before = db();
  // The target is matched case-insensitively: the question names the stored "news", not "NEWS" as
  // it was typed.
  CliRun run = cli({"move-feed", kVerge, "NEWS"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(
      run.err.startsWith("Change Category?: Are you sure you want to move selected Feed from \"Technology\" "
                         "to \"news\" category?\n"))
      << str(run.err);
  // Without --yes, the database file stays exactly as it was.
  EXPECT_EQ(db(), before);

  run = cli({"move-feed", "--yes", kVerge, "NEWS"});
  EXPECT_EQ(run.exitCode, 0) << str(run.err);
  // The moved feed is appended as the last feed of its new category.
  EXPECT_EQ(feedIds("news").last(), kVerge);
  // Technology had three feeds before the move.
  EXPECT_EQ(feedIds("Technology").size(), 2);

  // Back is refused once the old category has a feed of the same URL.
  ASSERT_EQ(cli({"add-category", "Again"}).exitCode, 0);
  // The clashing feed is added through the library directly, not through the CLI, giving "Again" a
  // feed with The Verge's URL.
  FeedRecord clash{"Again", "https://www.theverge.com/rss/index.xml", FeedType::ATOM, "C-1", "Other name"};
  ASSERT_TRUE(feeds().AddFeed(clash));
  run = cli({"move-feed", "--yes", kVerge, "again"});
  EXPECT_EQ(run.exitCode, 1);
  // endsWith is used because other text may come before the error on stderr.
  EXPECT_TRUE(run.err.endsWith("Feed already Exists!: Feed with same URL already exists under category \"Again\".\n"))
      << str(run.err);
  run = cli({"move-feed", "--yes", kVerge, "Nowhere"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Category not found!: Application failed to locate Nowhere in Database!\n");
  run = cli({"move-feed", "--yes", "NO-SUCH-ID", "News"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("NO-SUCH-ID"));

  // A feed's item store lives in Data under its id. delete-feed must remove that file along with
  // the feed.
  const QString store = home.write("Data/" + kBbc + ".fdb", "<items/>");
  EXPECT_EQ(cli({"delete-feed", kBbc}).exitCode, 0);
  EXPECT_FALSE(QFile::exists(store));
  EXPECT_FALSE(feedIds("news").contains(kBbc));
  // Deleting the same id again fails.
  EXPECT_EQ(cli({"delete-feed", kBbc}).exitCode, 1);
}

TEST_F(CliRoundTrip, BadUsageAndDamagedDatabases) {
  // Each case has missing, extra or unknown arguments. Every one must exit with 2 and print a
  // usage line that begins with the command given.
  struct Case {
    QStringList args;
  } const usage[] = {{{"add-category"}},    {{"rename-category", "only-one"}},
                     {{"list", "--bogus"}}, {{"move-feed", "--no", "A-1", "News"}},
                     {{"delete-feed"}},     {{"delete-category", "a", "b"}}};
  for (const auto& c : usage) {
    const CliRun run = cli(c.args);
    EXPECT_EQ(run.exitCode, 2) << str(c.args.join(' '));
    EXPECT_TRUE(run.err.startsWith("usage: tidewell-cli [--home DIR] " + c.args.first())) << str(run.err);
  }
  // A name that starts with dashes after "--".
  EXPECT_EQ(cli({"add-category", "--", "--dashes"}).exitCode, 0);
  EXPECT_TRUE(dbText().contains("name=\"--dashes\""));

  // With a database that is not XML, reading and writing commands alike fail with the same
  // message, and the file is never rewritten.
  useFixture("not-xml.fdb");
  const QByteArray bytes = db();
  for (const QStringList& args : {QStringList{"list"}, QStringList{"add-category", "X"},
                                  QStringList{"delete-feed", kBbc}, QStringList{"move-feed", "--yes", kBbc, "X"}}) {
    const CliRun run = cli(args);
    EXPECT_EQ(run.exitCode, 1) << str(args.join(' '));
    EXPECT_EQ(run.err,
              "Invalid Database File Format!: Application failed to load Feeds Database. Please reinstall "
              "application to resolve this issue.\n");
  }
  EXPECT_EQ(db(), bytes);
}

}  // namespace
}  // namespace tidewell::test
