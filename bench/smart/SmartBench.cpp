// Prints how long a smart feed's count and its item list take over FEEDS
// feeds of ITEMS stored items each (default 100 x 1,000 = 100,000 items),
// beside a brute-force grep over the same stores for the query's word, and
// how long 20 rules take to decide about 10,000 new items (the part of a
// check's merge that rules add).
//
//   bin/bench_smart [FEEDS] [ITEMS]
#include "core/AppPaths.h"
#include "feeds/FeedItem.h"
#include "feeds/ItemIndex.h"
#include "feeds/ItemStore.h"
#include "query/QueryParser.h"
#include "smart/RuleEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tidewell;

namespace {

// Each timing is the median of this many runs; with seven, the fourth fastest is reported.
constexpr int kRuns = 7;

// Item i is dated 20(10 + i % 15)-kMonths[i % 12]-(10 + i % 18), so item 0 gets
// 2010-Jan-10T08:00:00 and years run 2010 to 2024.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Sixteen words, always indexed mod 16, fill the titles, bodies and rule queries, so each word
// turns up at a steady rate across the stores.
const char* const kWords[] = {"harbour",    "ferry",   "tide",   "storm",    "quay",   "pilot",  "regatta", "fog",
                              "lighthouse", "council", "market", "festival", "school", "bridge", "railway", "museum"};

// The feed number is written as 8 zero-padded hex digits and the whole id is upper-cased: 26 gives
// 0000001A-1111-2222-3333-444444444444.
QString feedId(int i) {
  return QStringLiteral("%1-1111-2222-3333-444444444444").arg(i, 8, 16, QLatin1Char('0')).toUpper();
}

// The stores as text, written straight away; returns the feeds as queries see them.
std::vector<QueryFeed> writeHome(const QString& home, int feeds, int items) {
  // Stores go under home/Data, one file per feed named by its id, which is also where the grep
  // baseline searches.
  QDir().mkpath(home + "/Data");
  std::vector<QueryFeed> all;
  for (int f = 0; f < feeds; ++f) {
    all.push_back({feedId(f), QStringLiteral("Feed %1").arg(f), QStringLiteral("Category %1").arg(f % 10)});
    QByteArray store = "<data><items>";
    // About 420 bytes per item are reserved up front so the appends below rarely reallocate; a
    // longer store still grows past it.
    store.reserve(items * 420);
    for (int i = 0; i < items; ++i) {
      // n numbers items across all stores, so the item ids built from it never repeat between
      // feeds.
      const int n = f * items + i;
      // 7 and 10 share no factor, so every ten consecutive i hit each remainder once and three
      // fall under 3: 30% unread. For f = 0, items 0, 3 and 6 are unread.
      const bool unread = (i * 7 + f) % 10 < 3;
      // The id is n in hex padded to 32 digits; every fifth item has an author and every 13th the
      // label Later, which the label:later query counts.
      store += "<item id=\"" + QByteArray::number(qulonglong(n), 16).rightJustified(32, '0') + "\" status=\"" +
               (unread ? "0" : "1") + "\"><title>" + kWords[n % 16] + " news " + QByteArray::number(i) +
               "</title><link>http://example.org/" + QByteArray::number(f) + "/" + QByteArray::number(i) +
               "</link><date>20" + QByteArray::number(10 + i % 15) + "-" + kMonths[i % 12] + "-" +
               QByteArray::number(10 + i % 18) + "T08:00:00</date><desc>&lt;p&gt;A short body about the " +
               kWords[(n / 3) % 16] + " and the " + kWords[(n / 7) % 16] + ", with a few more words about the " +
               kWords[(n / 11) % 16] + ".&lt;/p&gt;</desc><media/>" + (n % 5 == 0 ? "<author>Ann Lee</author>" : "") +
               (n % 13 == 0 ? "<labels><label>Later</label></labels>" : "") + "</item>";
    }
    store += "</items><latest>20991231000000</latest></data>\n";
    QFile file(home + "/Data/" + feedId(f) + ".fdb");
    // A store that cannot be written ends the whole write with an empty list, dropping the feeds
    // already built.
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(store);
  }
  return all;
}

// Median of kRuns timings of work, in milliseconds.
double median(const std::function<void()>& work) {
  std::vector<double> ms;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    work();
    // Nanoseconds divided by a million give fractional milliseconds.
    ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  // The middle of the sorted timings: index 3 of 7.
  return ms[ms.size() / 2];
}

// Builds count items as a check would hand them over, with HTML bodies, authors, dates and some
// enclosures, so the rules' text, author, date and has:enclosure tests all have work.
FeedItems newItems(int count) {
  FeedItems items;
  for (int n = 0; n < count; ++n) {
    FeedItem it;
    it.title = QStringLiteral("%1 update %2").arg(QLatin1String(kWords[n % 16])).arg(n);
    it.link = QStringLiteral("http://example.org/new/%1").arg(n);
    it.description = QStringLiteral(
                         "<p>Today the <b>%1</b> met the %2 near the %3; more at eleven. The council said the %4 "
                         "stays open while the <a href=\"http://example.org\">festival</a> lasts.</p>")
                         .arg(QLatin1String(kWords[(n / 3) % 16]), QLatin1String(kWords[(n / 5) % 16]),
                              QLatin1String(kWords[(n / 7) % 16]), QLatin1String(kWords[(n / 11) % 16]));
    // Every fourth item is by Ann Lee, for the author:ann rule.
    it.author = n % 4 == 0 ? QStringLiteral("Ann Lee") : QStringLiteral("Bob");
    // A minute apart, newest first, as a feed lists them.
    it.day = QStringLiteral("%1").arg(28 - n / 1440, 2, 10, QLatin1Char('0'));
    it.month = QStringLiteral("Mar");
    it.year = QStringLiteral("2026");
    // Counting back a minute per item from 23:59 on the 28th: n = 1500 gives 1500 / 1440 = 1, so
    // day 27, and 1500 % 1440 = 60, so 22:59; 10,000 items reach back to day 22.
    it.time = QStringLiteral("%1:%2:00")
                  .arg(23 - (n % 1440) / 60, 2, 10, QLatin1Char('0'))
                  .arg(59 - n % 60, 2, 10, QLatin1Char('0'));
    // Every ninth item carries an enclosure.
    if (n % 9 == 0) it.media = QStringLiteral("http://example.org/new/%1.mp3").arg(n);
    items.push_back(it);
  }
  return items;
}

// Pairs the twenty queries with the six actions in turn, so rule i takes actions[i % 6].
std::vector<Rule> twentyRules(const std::vector<QueryFeed>& feeds) {
  const char* const queries[] = {
      "storm OR fog",
      "\"harbour master\"",
      "title:regatta",
      "author:ann -is:read",
      "feed:\"feed 3\"",
      "category:\"category 7\" quay",
      "has:enclosure museum",
      "label:later",
      "age:<30d lighthouse",
      "after:2026-03-10 before:2026-03-20 bridge",
      "(ferry OR pilot) -council",
      "railway school",
      "NOT festival market",
      "text:\"the tide\"",
      "light*",
      "is:starred harbour",
      "title:news OR title:update",
      "council market school",
      "pilot -\"pilot boat\"",
      "tide OR quay OR bridge",
  };
  const char* const actions[] = {"read", "star", "label:Port", "hide", "notify", "no-notify"};
  std::vector<Rule> rules;
  int i = 0;
  for (const char* query : queries) {
    Rule rule{QString::fromUtf8(query), {}, {*RuleAction::parse(QString::fromUtf8(actions[i % 6]))}};
    // Rules 4, 9, 14 and 19 apply only to the first and the last feed; the others apply to every
    // feed.
    if (i % 5 == 4) rule.feeds = QStringList{feeds.front().id, feeds.back().id};
    rules.push_back(rule);
    ++i;
  }
  return rules;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  // Arguments go through atoi, so text that is not a number gives 0.
  const int feedCount = argc > 1 ? std::atoi(argv[1]) : 100;
  const int itemCount = argc > 2 ? std::atoi(argv[2]) : 1000;
  // The temporary home and every store in it are removed when main returns.
  QTemporaryDir dir;
  const QString home = dir.path();

  QElapsedTimer timer;
  timer.start();
  const std::vector<QueryFeed> feeds = writeHome(home, feedCount, itemCount);
  std::printf("%d feeds x %d items written in %.1f s\n", feedCount, itemCount, timer.nsecsElapsed() / 1e9);
  const AppPaths paths(home, home);
  ItemIndex index(paths);
  QStringList ids;
  for (const QueryFeed& feed : feeds) ids << feed.id;
  timer.restart();
  // Built once and timed apart from the counts and lists that use it.
  index.sync(ids);
  std::printf("%-64s %9.0f ms\n", "item index built from every store (once)", timer.nsecsElapsed() / 1e6);

  QueryScope scope;
  scope.feeds = feeds;
  for (const char* text : {"harbour -is:read", "\"the ferry\" category:\"category 3\" OR label:later is:unread",
                           "is:unread category:\"category 3\""}) {
    const QueryParse parsed = QueryParser::parse(QString::fromUtf8(text));
    // A query that fails to parse ends the run with exit code 1.
    if (!parsed.ok()) return 1;
    FeedCounts counts;
    // Each lambda writes its result into a captured variable, so the figures printed are those of
    // the last run.
    const double countMs = median([&] { counts = index.count(parsed.query, scope); });
    size_t listed = 0;
    const double listMs = median([&] { listed = index.find(parsed.query, scope).size(); });
    std::printf("smart feed %s: %d unread of %d\n", text, counts.unread, counts.total);
    std::printf("  %-62s %9.1f ms\n", "count", countMs);
    std::printf("  %-62s %9.1f ms  (%zu items)\n", "item list, newest first", listMs, listed);
  }
  // The baseline. A store is one line of XML, so grep -c only tells which
  // stores hold the word at all; counting items needs every occurrence (-o),
  // and still cannot tell read from unread or a title from a link.
  for (const bool everyOne : {false, true}) {
    qsizetype lines = 0;
    const double grepMs = median([&] {
      QProcess grep;
      grep.start(QStringLiteral("grep"),
                 {QStringLiteral("-r"), everyOne ? QStringLiteral("-o") : QStringLiteral("-c"), QStringLiteral("-i"),
                  QStringLiteral("-F"), QStringLiteral("harbour"), home + "/Data"});
      // A timeout of -1 waits for grep however long it takes.
      grep.waitForFinished(-1);
      // Lines of output: with -c one per store file, with -o one per match.
      lines = grep.readAllStandardOutput().count('\n');
    });
    std::printf("  %-62s %9.1f ms  (%lld lines)\n",
                everyOne ? "brute force: grep -r -o -i harbour Data/ (every occurrence)"
                         : "brute force: grep -r -c -i harbour Data/ (which stores)",
                grepMs, static_cast<long long>(lines));
  }

  const std::vector<Rule> rules = twentyRules(feeds);
  const FeedItems fresh = newItems(10000);
  // Held in a shared pointer because RuleEngine::forFeed below takes it that way.
  const auto engine = std::make_shared<const RuleEngine>(rules);
  size_t marked = 0;
  const double rulesMs = median([&] {
    marked = 0;
    for (size_t i = 0; i < fresh.size(); ++i) {
      // Item i is judged as if from feed i % feeds.size(), so the feed-limited rules meet both
      // their own feeds and others.
      const RuleDecision d = engine->decide(fresh[i], feeds[i % feeds.size()]);
      // Only read, starred, hidden or a label count as marked; notify actions do not, and the bool
      // adds 0 or 1.
      marked += d.marks.read || d.marks.starred || d.marks.hidden || !d.marks.labels.isEmpty();
    }
  });
  std::printf("%-64s %9.1f ms  (target < 200 ms; %zu items marked)\n", "20 rules over 10,000 new items", rulesMs,
              marked);

  // The same 10,000 items merged into one store, with and without the rules: what a check pays in all.
  for (const bool withRules : {false, true}) {
    // Each merge gets its own new store file beside Data, so neither run sees the other's items.
    const QString store = home + (withRules ? "/ruled.fdb" : "/plain.fdb");
    ItemStore s(store);
    // The hook decides every merged item as if it came from the first feed.
    if (withRules) s.setRuleHook(RuleEngine::forFeed(engine, feeds.front()));
    timer.restart();
    const MergeResult merged = s.MergeNewItems(fresh);
    std::printf("%-64s %9.1f ms  (%d added)\n",
                withRules ? "merge of 10,000 new items into a store, with the 20 rules"
                          : "merge of 10,000 new items into a store, without rules",
                timer.nsecsElapsed() / 1e6, merged.added);
  }
  return 0;
}
