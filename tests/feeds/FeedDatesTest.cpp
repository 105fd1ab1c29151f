/*
 * Checks that RSS and Atom date text is split into day, month name, year and time strings, and
 * that DateKey turns those fields into a sortable key. The first test walks a table of date texts
 * and picks the splitter by each row's format. It compares the four fields, copies them into a
 * FeedItem with ApplyDate, and checks that DateKey gives either 14 characters or nothing. The
 * second test calls the four-argument DateKey directly, with short, lower-case and full month
 * names.
 */
#include "feeds/FeedDates.h"
#include "feeds/FeedItem.h"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

// One table row: the text to split and the four fields the splitter must return; all four expected
// fields empty marks text that cannot be read.
struct DateCase {
  const char* format;  // "rss" or "atom"
  const char* text;
  const char* day;
  const char* month;
  const char* year;
  const char* time;
};

// Every shape ends in four complete fields that make a 14-digit key, or in
// four empty ones.
const DateCase kDateCases[] = {
    // The two shapes the feeds are expected to have.
    {"rss", "Sat, 07 Sep 2002 00:00:01 GMT", "07", "Sep", "2002", "00:00:01"},
    {"atom", "2008-01-15T10:20:30Z", "15", "Jan", "2008", "10:20:30"},
    // RSS relatives.
    {"rss", "07 Sep 2002 00:00:01 GMT", "07", "Sep", "2002", "00:00:01"},
    {"rss", "Sat, 7 Sep 2002 00:00:01 GMT", "07", "Sep", "2002", "00:00:01"},
    {"rss", "Sat, 07 Sep 02 00:00:01 GMT", "07", "Sep", "2002", "00:00:01"},
    {"rss", "Tue, 07 Sep 99 23:59:59 GMT", "07", "Sep", "1999", "23:59:59"},
    {"rss", "Sat, 07 Sep 2002 13:05 GMT", "07", "Sep", "2002", "13:05:00"},
    {"rss", "Sat, 07 Sep 2002 00:00:01 +0200", "07", "Sep", "2002", "00:00:01"},
    {"rss", "Sat, 07 Sep 2002 00:00:01 EST", "07", "Sep", "2002", "00:00:01"},
    {"rss", "Sat, 07 Sep 2002 00:00:01", "07", "Sep", "2002", "00:00:01"},
    {"rss", "  Sat,07 sep 2002 9:00:01 -0500 ", "07", "Sep", "2002", "09:00:01"},
    {"rss", "Saturday, 07 September 2002 00:00:01 GMT", "07", "Sep", "2002", "00:00:01"},
    {"rss", "Sat, 07 Sep 2002", "07", "Sep", "2002", "00:00:00"},
    {"rss", "2002-09-07T00:00:01Z", "07", "Sep", "2002", "00:00:01"},
    // RSS that cannot be read: all empty.
    {"rss", "", "", "", "", ""},
    {"rss", "yesterday", "", "", "", ""},
    {"rss", "Sat, 07 Foo 2002 00:00:01 GMT", "", "", "", ""},
    {"rss", "Sat, 32 Sep 2002 00:00:01 GMT", "", "", "", ""},
    {"rss", "Sat, 07 Sep 2002 25:00:01 GMT", "", "", "", ""},
    {"rss", "Sat, 07 Sep 2002 00:00:01 GMT trailing words", "", "", "", ""},
    {"rss", "00:00:01", "", "", "", ""},
    // ATOM relatives.
    {"atom", "2008-01-15T10:20:30.123Z", "15", "Jan", "2008", "10:20:30"},
    {"atom", "2008-01-15T10:20:30+01:00", "15", "Jan", "2008", "10:20:30"},
    {"atom", "2008-12-05T10:20:30-0500", "05", "Dec", "2008", "10:20:30"},
    {"atom", "2008-01-15t10:20:30z", "15", "Jan", "2008", "10:20:30"},
    {"atom", "2008-01-15 10:20:30", "15", "Jan", "2008", "10:20:30"},
    {"atom", "2008-01-15T10:20Z", "15", "Jan", "2008", "10:20:00"},
    {"atom", "2008-01-15", "15", "Jan", "2008", "00:00:00"},
    // ATOM that cannot be read.
    {"atom", "", "", "", "", ""},
    {"atom", "15.01.2008 10:20", "", "", "", ""},
    {"atom", "2008-13-15T10:20:30Z", "", "", "", ""},
    {"atom", "2008-01-15T10:20:30+ZZ", "", "", "", ""},
    {"atom", "2008-01-15Tnoon", "", "", "", ""},
};

TEST(FeedDates, ShapesGiveCompleteOrEmptyFields) {
  for (const DateCase& c : kDateCases) {
    const QString text = QString::fromUtf8(c.text);
    // Only the exact format "rss" selects SplitRssDate; every other row is split as Atom.
    const ItemDate date = QByteArray(c.format) == "rss" ? SplitRssDate(text) : SplitAtomDate(text);
    // Names the format and input in each failure report, since all rows run inside one test.
    SCOPED_TRACE(std::string(c.format) + ": " + c.text);
    EXPECT_EQ(date.day, QString::fromUtf8(c.day));
    EXPECT_EQ(date.month, QString::fromUtf8(c.month));
    EXPECT_EQ(date.year, QString::fromUtf8(c.year));
    EXPECT_EQ(date.time, QString::fromUtf8(c.time));
    FeedItem item;
    ApplyDate(date, item);
    const QString key = DateKey(item);
    // All-empty fields must give an empty key; a complete set must give exactly 14 characters,
    // four for the year and two each for month, day, hour, minute and second.
    if (date.empty()) {
      EXPECT_TRUE(key.isEmpty());
    } else {
      EXPECT_EQ(key.size(), 14) << key.toStdString();
    }
  }
}

TEST(FeedDates, DateKeyJoinsYearMonthNumberDayAndTime) {
  // Worked example: year 2002, Sep as 09, day 07 and 00:00:01 without colons join to
  // 20020907000001; the next two calls show that the month lookup ignores case and accepts the
  // full name.
  EXPECT_EQ(DateKey(QStringLiteral("07"), QStringLiteral("Sep"), QStringLiteral("2002"), QStringLiteral("00:00:01")),
            QStringLiteral("20020907000001"));
  EXPECT_EQ(DateKey(QStringLiteral("04"), QStringLiteral("dec"), QStringLiteral("2026"), QStringLiteral("09:16:03")),
            QStringLiteral("20261204091603"));
  EXPECT_EQ(
      DateKey(QStringLiteral("04"), QStringLiteral("December"), QStringLiteral("2026"), QStringLiteral("09:16:03")),
      QStringLiteral("20261204091603"));
  // Any empty field, or a month that is no month, gives no key.
  EXPECT_EQ(DateKey(QString(), QStringLiteral("Sep"), QStringLiteral("2002"), QStringLiteral("00:00:01")), QString());
  EXPECT_EQ(DateKey(QStringLiteral("07"), QStringLiteral("Foo"), QStringLiteral("2002"), QStringLiteral("00:00:01")),
            QString());
}

}  // namespace
}  // namespace tidewell
