/*
 * Checks QueryMatcher against a fixture of four items. Each case's query is parsed by QueryParser
 * and matched with a fixed "now", and the first word of every matching title is joined in fixture
 * order and compared with the expected text. A second test shows that a matcher reads an item's
 * marks and labels when it matches. Changes made through PreparedItem::item() after the item was
 * prepared are therefore seen.
 */
#include "query/QueryMatcher.h"
#include "query/QueryParser.h"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

QueryItem item(const char* title, const char* text, const char* author, const char* feed, const char* category) {
  QueryItem it;
  it.title = QString::fromUtf8(title);
  it.text = QString::fromUtf8(text);
  it.author = QString::fromUtf8(author);
  it.feedName = QString::fromUtf8(feed);
  // The feed id is derived from the name. For example, "Coastal Gazette" becomes "COASTAL-GAZETTE"
  // and then "COASTAL-GAZETTE-ID", which the case feed:coastal-gazette-id expects to match.
  it.feedId = it.feedName.toUpper().replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral("-ID");
  it.category = QString::fromUtf8(category);
  return it;
}

// Four items of three feeds, with every mark and field a query can ask about.
std::vector<QueryItem> fixture() {
  QueryItem tide =
      item("Tide tables for March", "Spring tides at the harbour. Café opens.", "Ann Lee", "Coastal Gazette", "News");
  tide.labels = {QStringLiteral("Work")};
  // The date digits run from year to second. With now at 2026-03-12 this item is under seven days
  // old, while Ferry (2026-03-01) is eleven days old and Storm is more than 30.
  tide.dateKey = 20260310080000;
  QueryItem ferry = item("Ferry notice", "The ferry runs late; e-mail the harbour master", "Bob", "Pilot", "News");
  ferry.unread = false;
  ferry.starred = true;
  ferry.dateKey = 20260301120000;
  QueryItem podcast = item("Harbour podcast", "Episode 12 about the tide", "", "Radio", "Audio");
  // The blank run inside the label still matches label:"work trips". label:work does not match it,
  // so a label is compared whole, not word by word.
  podcast.labels = {QStringLiteral("Work  Trips")};
  podcast.enclosure = true;  // and no date
  QueryItem storm = item("Storm warning", "Gale along the coast", "Ann Lee", "Coastal Gazette", "News");
  storm.unread = false;
  storm.dateKey = 20251220000000;
  return {tide, ferry, podcast, storm};
}

struct Case {
  const char* query;
  const char* matching;  // first words of the matching titles
};

TEST(QueryMatcher, MatchesTheFixtureAsTheLanguageSays) {
  const Case cases[] = {
      {"", "Tide Ferry Harbour Storm"},
      {"harbour", "Tide Ferry Harbour"},
      {"HARBOUR cafe", "Tide"},
      {"\"harbour master\"", "Ferry"},
      {"\"master harbour\"", ""},
      {"tide", "Tide Harbour"},
      {"tid*", "Tide Harbour"},
      {"\"the har\"*", "Tide Ferry"},
      {"harb", ""},
      {"title:harbour", "Harbour"},
      {"text:harbour", "Tide Ferry"},
      {"author:ann", "Tide Storm"},
      {"author:\"lee ann\"", ""},
      {"feed:gazette", "Tide Storm"},
      {"feed:coastal-gazette-id", "Tide Storm"},
      {"category:audio", "Harbour"},
      {"is:unread", "Tide Harbour"},
      {"is:read", "Ferry Storm"},
      {"is:starred", "Ferry"},
      {"has:enclosure", "Harbour"},
      {"label:work", "Tide"},
      {"label:\"work trips\"", "Harbour"},
      // After is that day or later, before is earlier; an item without a date is neither.
      {"after:2026-03-01", "Tide Ferry"},
      {"before:2026-03-01", "Storm"},
      {"age:<7d", "Tide"},
      {"age:>30d", "Storm"},
      {"harbour -is:read", "Tide Harbour"},
      {"storm OR ferry", "Ferry Storm"},
      {"NOT harbour", "Storm"},
      {"e-mail", "Ferry"},
      {"(feed:pilot OR label:work) is:unread", "Tide"},
  };
  // Now is fixed so the age cases give the same answer on any day.
  const QDateTime now(QDate(2026, 3, 12), QTime(0, 0), Qt::UTC);
  std::vector<PreparedItem> items;
  // fixture() returns a temporary vector that lives for the whole loop, so moving each item out of
  // it into a PreparedItem is fine.
  for (QueryItem& it : fixture()) items.emplace_back(std::move(it));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const QueryParse parsed = QueryParser::parse(QString::fromUtf8(c.query));
    ASSERT_TRUE(parsed.ok());
    const QueryMatcher matcher(parsed.query, now);
    QStringList matching;
    for (const PreparedItem& it : items) {
      // Only the first word is kept, so "Harbour podcast" is reported as "Harbour". The order
      // follows the fixture, not the query.
      if (matcher.matches(it)) matching << it.item().title.section(QLatin1Char(' '), 0, 0);
    }
    EXPECT_EQ(matching.join(QLatin1Char(' ')).toStdString(), c.matching);
  }
}

// A rule set changes an item's marks between two rules: the next rule sees them.
TEST(QueryMatcher, SeesMarksChangedAfterTheItemWasPrepared) {
  PreparedItem it(fixture().front());
  // Both terms must hold. The label term is lower case while the label added below is "Later", so
  // labels match regardless of case.
  const QueryMatcher starred(QueryParser::parse(QStringLiteral("is:starred label:later")).query);
  EXPECT_FALSE(starred.matches(it));
  // item() gives write access to the prepared item, and the same matcher is asked again without
  // re-preparing it.
  it.item().starred = true;
  it.item().labels << QStringLiteral("Later");
  EXPECT_TRUE(starred.matches(it));
}

}  // namespace
}  // namespace tidewell
