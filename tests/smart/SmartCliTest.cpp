/*
 * Runs the tidewell command-line tool against a temporary home and checks its output and exit
 * codes for the search, label, smart and rule commands. SetUp writes a feed list with two feeds in
 * two categories and stores dated items in each, so searches order their results by date across
 * feeds. Every cli call is a separate run given --home, and state passes between calls only
 * through the files the tool writes. Usage and query errors exit with 2, and names or ids that are
 * not found exit with 1.
 */
#include "core/clsMD5.h"
#include "feeds/ItemStore.h"
#include "support/CliRunner.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using test::CliRun;
using test::runCli;

const QString kGazette = QStringLiteral("22222222-0000-0000-0000-000000000001");
const QString kRadio = QStringLiteral("22222222-0000-0000-0000-000000000002");

// The link is built from the title and the id is its MD5; the day orders the items, while month
// and year are fixed.
FeedItem item(const QString& title, const QString& body, const QString& day) {
  FeedItem it;
  it.title = title;
  it.description = body;
  it.link = QStringLiteral("http://example.org/") + title;
  it.id = clsMD5().GetMD5(it.link);
  it.day = day;
  it.month = QStringLiteral("Jan");
  it.year = QStringLiteral("2026");
  it.time = QStringLiteral("08:00:00");
  return it;
}

// Recomputes the id that item() gives a title, so tests can name stored items.
QString idOf(const QString& title) { return clsMD5().GetMD5(QStringLiteral("http://example.org/") + title); }

class SmartCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The feed URLs point at port 1 of the local host; the category names News and Audio are what
    // category: searches match.
    home.write(QStringLiteral("feeds.fdb"),
               "<categories><category name=\"News\"><feed name=\"Coastal Gazette\" type=\"0\" id=\"" +
                   kGazette.toUtf8() +
                   "\">http://127.0.0.1:1/g</feed></category><category name=\"Audio\"><feed name=\"Radio\" "
                   "type=\"2\" id=\"" +
                   kRadio.toUtf8() + "\">http://127.0.0.1:1/r</feed></category></categories>");
    // The dates give this order, newest first: Fog podcast (05), Storm warning (04), Harbour works
    // (03), Tide tables (02).
    merge(kGazette,
          {item(QStringLiteral("Storm warning"), QStringLiteral("Gale and fog"), QStringLiteral("04")),
           item(QStringLiteral("Harbour works"), QStringLiteral("The quay is closed"), QStringLiteral("03")),
           item(QStringLiteral("Tide tables"), QStringLiteral("Spring tides at the harbour"), QStringLiteral("02"))});
    merge(kRadio, {item(QStringLiteral("Fog podcast"), QStringLiteral("Foghorns"), QStringLiteral("05"))});
  }
  void merge(const QString& feed, const FeedItems& items) {
    const ItemStore store(home.paths().itemStore(feed));
    ASSERT_TRUE(store.MergeNewItems(items).saved);
  }
  CliRun cli(const QStringList& args) { return runCli(QStringList{QStringLiteral("--home"), home.path()} + args); }
  // The titles of JSON lines, in their order.
  QStringList titles(const QStringList& args) {
    const CliRun run = cli(args);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList out;
    // Each non-empty output line is parsed as its own JSON object; a line with no title adds an
    // empty string.
    for (const QByteArray& line : run.out.split('\n')) {
      if (!line.isEmpty()) out << QJsonDocument::fromJson(line).object()[QStringLiteral("title")].toString();
    }
    return out;
  }
  QJsonObject json(const QStringList& args) {
    const CliRun run = cli(args);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return QJsonDocument::fromJson(run.out).object();
  }
  // Reads the "unread" field of the JSON that the unread command prints.
  int unread() { return json({QStringLiteral("unread"), QStringLiteral("--json")})[QStringLiteral("unread")].toInt(); }

  test::TempHome home;
};

TEST_F(SmartCli, SearchTakesTheLanguageAndRefusesWhatIsNotOne) {
  struct Case {
    QStringList args;
    QStringList titles;  // newest first
  };
  // Fog podcast matches by title and Storm warning by its body "Gale and fog". feed: and category:
  // match names whatever their case. After "--", the word "--limit" is taken as the query and
  // finds nothing, still with exit 0.
  const Case cases[] = {
      {{QStringLiteral("fog")}, {QStringLiteral("Fog podcast"), QStringLiteral("Storm warning")}},
      {{QStringLiteral("fog -feed:radio")}, {QStringLiteral("Storm warning")}},
      {{QStringLiteral("category:audio OR quay")}, {QStringLiteral("Fog podcast"), QStringLiteral("Harbour works")}},
      {{QStringLiteral("title:\"tide tables\""), QStringLiteral("--json")}, {QStringLiteral("Tide tables")}},
      {{QStringLiteral("--"), QStringLiteral("--limit")}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(titles(QStringList{QStringLiteral("search")} + c.args), c.titles);
  }
  const CliRun bad = cli({QStringLiteral("search"), QStringLiteral("harbour"), QStringLiteral("OR")});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(bad.out.isEmpty());
  // Positions count from 1, so in "harbour OR" the O stands at character 9.
  EXPECT_EQ(bad.err, "tidewell-cli: search: \"OR\" at character 9 needs something to search for after it.\n");
}

TEST_F(SmartCli, LabelsAreSetListedAndSearched) {
  const QString tide = idOf(QStringLiteral("Tide tables"));
  // The doubled space in the label name is collapsed, giving "Harbour Life".
  QJsonObject labelled = json({QStringLiteral("label"), QStringLiteral("add"), kGazette, tide,
                               QStringLiteral("Harbour  Life"), QStringLiteral("--json")});
  EXPECT_EQ(labelled[QStringLiteral("labels")].toArray(), QJsonArray{QStringLiteral("Harbour Life")});
  EXPECT_EQ(cli({QStringLiteral("label"), QStringLiteral("add"), kRadio, idOf(QStringLiteral("Fog podcast")),
                 QStringLiteral("harbour life")})
                .exitCode,
            0);
  // The Radio item's "harbour life" is counted under the same label, so case does not split
  // labels.
  EXPECT_EQ(cli({QStringLiteral("label"), QStringLiteral("list")}).out, "Harbour Life  2 unread of 2\n");
  EXPECT_EQ(titles({QStringLiteral("search"), QStringLiteral("label:\"harbour life\" -feed:radio")}),
            QStringList{QStringLiteral("Tide tables")});
  // Removal also ignores case; the remaining label is then listed as the Radio item spelled it.
  labelled = json({QStringLiteral("label"), QStringLiteral("remove"), kGazette, tide, QStringLiteral("HARBOUR LIFE"),
                   QStringLiteral("--json")});
  EXPECT_EQ(labelled[QStringLiteral("labels")].toArray(), QJsonArray());
  EXPECT_EQ(cli({QStringLiteral("label"), QStringLiteral("list"), QStringLiteral("--json")}).out,
            "{\"label\":\"harbour life\",\"total\":1,\"unread\":1}\n");

  struct Bad {
    QStringList args;
    int exitCode;
  };
  // Missing, blank or unknown arguments exit with 2; a feed or item id that is not found exits
  // with 1.
  const Bad bad[] = {
      {{QStringLiteral("label"), QStringLiteral("add"), kGazette, tide}, 2},
      {{QStringLiteral("label"), QStringLiteral("add"), kGazette, tide, QStringLiteral(" ")}, 2},
      {{QStringLiteral("label"), QStringLiteral("tag"), kGazette, tide, QStringLiteral("x")}, 2},
      {{QStringLiteral("label"), QStringLiteral("add"), QStringLiteral("NOT-A-FEED"), tide, QStringLiteral("x")}, 1},
      {{QStringLiteral("label"), QStringLiteral("add"), kGazette, QStringLiteral("0000"), QStringLiteral("x")}, 1},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.args.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(cli(b.args).exitCode, b.exitCode);
  }
}

TEST_F(SmartCli, SmartFeedsCountAndListTheirItems) {
  // The query's words come as separate arguments and are joined with a space, as the list output
  // shows.
  EXPECT_EQ(cli({QStringLiteral("smart"), QStringLiteral("add"), QStringLiteral("Foggy"), QStringLiteral("fog"),
                 QStringLiteral("-is:read")})
                .exitCode,
            0);
  EXPECT_EQ(cli({QStringLiteral("smart"), QStringLiteral("list")}).out, "Foggy  2 unread of 2  fog -is:read\n");
  // Smart feeds are looked up by name whatever its case.
  EXPECT_EQ(titles({QStringLiteral("smart"), QStringLiteral("items"), QStringLiteral("foggy")}),
            (QStringList{QStringLiteral("Fog podcast"), QStringLiteral("Storm warning")}));
  // A read mark leaves the smart feed; its count follows.
  ASSERT_EQ(cli({QStringLiteral("mark-read"), kRadio}).exitCode, 0);
  const QJsonObject listed = json({QStringLiteral("smart"), QStringLiteral("list"), QStringLiteral("--json")});
  // Marking Radio read drops Fog podcast from the "-is:read" query, so total and unread both fall
  // to 1.
  EXPECT_EQ(listed[QStringLiteral("unread")].toInt(), 1);
  EXPECT_EQ(listed[QStringLiteral("total")].toInt(), 1);

  ASSERT_EQ(cli({QStringLiteral("smart"), QStringLiteral("rename"), QStringLiteral("FOGGY"), QStringLiteral("Weather")})
                .exitCode,
            0);
  // edit swaps the query for "gale", which only Storm warning's body contains.
  ASSERT_EQ(cli({QStringLiteral("smart"), QStringLiteral("edit"), QStringLiteral("weather"), QStringLiteral("gale")})
                .exitCode,
            0);
  EXPECT_EQ(titles({QStringLiteral("smart"), QStringLiteral("items"), QStringLiteral("Weather"),
                    QStringLiteral("--limit"), QStringLiteral("5")}),
            QStringList{QStringLiteral("Storm warning")});

  CliRun run = cli({QStringLiteral("smart"), QStringLiteral("add"), QStringLiteral("Bad"), QStringLiteral("is:new")});
  EXPECT_EQ(run.exitCode, 2);
  // In "is:new" the value starts at character 4.
  EXPECT_EQ(run.err, "tidewell-cli: smart: \"new\" at character 4 is not one of: unread, read, starred.\n");
  run = cli({QStringLiteral("smart"), QStringLiteral("add"), QStringLiteral("weather"), QStringLiteral("x")});
  // The name clash is found against "Weather" without regard to case, and it exits with 1.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "tidewell-cli: smart: a smart feed named \"weather\" exists\n");
  EXPECT_EQ(cli({QStringLiteral("smart"), QStringLiteral("items"), QStringLiteral("Nothing")}).exitCode, 1);
  ASSERT_EQ(
      cli({QStringLiteral("smart"), QStringLiteral("remove"), QStringLiteral("weather"), QStringLiteral("--json")}).out,
      "{\"done\":\"remove\"}\n");
  // With no smart feeds left, list prints nothing.
  EXPECT_TRUE(cli({QStringLiteral("smart"), QStringLiteral("list")}).out.isEmpty());
}

TEST_F(SmartCli, RulesAreKeptInOrderAndAppliedToStoredItems) {
  CliRun run = cli({QStringLiteral("rule"), QStringLiteral("add"), QStringLiteral("--when"),
                    QStringLiteral("fog OR gale"), QStringLiteral("--feed"), kGazette, QStringLiteral("--then"),
                    QStringLiteral("read"), QStringLiteral("label:Weather"), QStringLiteral("--json")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // The JSON keys come out in alphabetical order; number is the rule's place in the list, counted
  // from 1.
  EXPECT_EQ(run.out, "{\"feeds\":[\"" + kGazette.toUtf8() +
                         "\"],\"number\":1,\"then\":[\"read\",\"label:Weather\"],\"when\":"
                         "\"fog OR gale\"}\n");
  // --then may repeat, each adding one action; without --json the reply is one line of text.
  run = cli({QStringLiteral("rule"), QStringLiteral("add"), QStringLiteral("--when"), QStringLiteral("podcast"),
             QStringLiteral("--then"), QStringLiteral("star"), QStringLiteral("--then"), QStringLiteral("notify")});
  EXPECT_EQ(run.out, "rule 2 added\n");
  EXPECT_EQ(cli({QStringLiteral("rule"), QStringLiteral("list")}).out,
            "1  when fog OR gale  in " + kGazette.toUtf8() +
                "  then read, label:Weather\n2  when podcast  then star, "
                "notify\n");

  // All four stored items start unread.
  ASSERT_EQ(unread(), 4);
  // Only Storm warning matches "fog OR gale" in the Gazette, and it gains both the read mark and
  // the Weather label.
  const QJsonObject applied =
      json({QStringLiteral("rule"), QStringLiteral("apply"), QStringLiteral("1"), QStringLiteral("--json")});
  EXPECT_EQ(applied[QStringLiteral("matched")].toInt(), 1);  // the foghorn podcast is in another feed
  EXPECT_EQ(applied[QStringLiteral("changed")].toInt(), 1);
  EXPECT_EQ(unread(), 3);
  EXPECT_EQ(titles({QStringLiteral("search"), QStringLiteral("label:weather is:read")}),
            QStringList{QStringLiteral("Storm warning")});
  // Applying the same rule again still matches Storm warning but finds nothing left to change.
  EXPECT_EQ(cli({QStringLiteral("rule"), QStringLiteral("apply"), QStringLiteral("1")}).out,
            "1 items matched, 0 changed\n");

  struct Bad {
    QStringList args;
    int exitCode;
    const char* err;
  };
  // A null err leaves standard error unchecked, so only the exit code is compared for those cases.
  const Bad bad[] = {
      {{QStringLiteral("add"), QStringLiteral("--when"), QStringLiteral("fog")}, 2, nullptr},
      {{QStringLiteral("add"), QStringLiteral("--when"), QStringLiteral("fog"), QStringLiteral("--then"),
        QStringLiteral("delete")},
       2,
       "tidewell-cli: rule: \"delete\" is not an action (read, star, label:NAME, hide, notify, no-notify)\n"},
      {{QStringLiteral("add"), QStringLiteral("--when"), QStringLiteral("(fog"), QStringLiteral("--then"),
        QStringLiteral("read")},
       2,
       "tidewell-cli: rule: The parenthesis at character 1 is never closed.\n"},
      {{QStringLiteral("add"), QStringLiteral("--when"), QStringLiteral("fog"), QStringLiteral("--feed"),
        QStringLiteral("NOT-A-FEED"), QStringLiteral("--then"), QStringLiteral("read")},
       1,
       "tidewell-cli: rule: no feed with id NOT-A-FEED\n"},
      {{QStringLiteral("apply"), QStringLiteral("3")}, 1, "tidewell-cli: rule: there is no rule 3\n"},
      {{QStringLiteral("remove"), QStringLiteral("x")}, 2, nullptr},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.args.join(QLatin1Char(' ')).toStdString());
    run = cli(QStringList{QStringLiteral("rule")} + b.args);
    EXPECT_EQ(run.exitCode, b.exitCode);
    if (b.err) {
      EXPECT_EQ(run.err.toStdString(), b.err);
    }
  }
  EXPECT_EQ(cli({QStringLiteral("rule"), QStringLiteral("remove"), QStringLiteral("1"), QStringLiteral("--json")}).out,
            "{\"removed\":1}\n");
  // The podcast rule, once number 2, is now listed as 1.
  EXPECT_EQ(cli({QStringLiteral("rule"), QStringLiteral("list")}).out, "1  when podcast  then star, notify\n");
}

}  // namespace
}  // namespace tidewell
