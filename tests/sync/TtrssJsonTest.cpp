// Tiny Tiny RSS answers as servers really send them: numbers as strings,
// flags in several spellings, fields missing or null.

#include "core/clsMD5.h"
#include "sync/TtrssJson.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tidewell {
namespace {

// Invalid JSON gives an empty object, which behaves like a missing field.
QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

TEST(TtrssJson, ReadsNumbersAndFlagsInEverySpelling) {
  // Each case holds the JSON and what integer (default -1), flag (default false) and id must
  // return for it.
  struct Case {
    const char* json;  // {"v": ...}
    qint64 integer;
    bool flag;
    QString id;
  };
  // A number and its string spelling differ for flag: 12 is true but "12" false. " 7 " is trimmed
  // to 7 and "7". Words such as "t" or "true" are no integer (-1) and give no id, yet still set
  // the flag. 1.5 gives -1 and no id but a true flag. "1e3" is refused by all three, and 0 gives
  // the id "0" with a false flag.
  const Case cases[] = {
      {R"({"v": 12})", 12, true, "12"}, {R"({"v": "12"})", 12, false, "12"}, {R"({"v": " 7 "})", 7, false, "7"},
      {R"({"v": "t"})", -1, true, ""},  {R"({"v": "f"})", -1, false, ""},    {R"({"v": "true"})", -1, true, ""},
      {R"({"v": true})", -1, true, ""}, {R"({"v": 0})", 0, false, "0"},      {R"({"v": null})", -1, false, ""},
      {R"({})", -1, false, ""},         {R"({"v": 1.5})", -1, true, ""},     {R"({"v": "1e3"})", -1, false, ""},
  };
  for (const Case& c : cases) {
    const QJsonValue v = object(c.json).value(QLatin1String("v"));
    EXPECT_EQ(TtrssJson::integer(v, -1), c.integer) << c.json;
    EXPECT_EQ(TtrssJson::flag(v, false), c.flag) << c.json;
    EXPECT_EQ(TtrssJson::id(v), c.id) << c.json;
  }
}

TEST(TtrssJson, AnArticleTakesWhatItFindsAndTheIdIsRequired) {
  // Nearly every field arrives as a string, with padding around the link and an attachment with an
  // empty URL.
  const std::optional<RemoteArticle> full = TtrssJson::article(object(R"({
      "id": "4711", "feed_id": "3", "unread": "f", "marked": 1, "title": "Harbour",
      "link": " http://example.invalid/harbour ", "updated": "1031648401", "author": "Ann <Editor>",
      "content": "<p>Body</p>",
      "attachments": [{"content_url": "", "content_type": "x"},
                      {"content_url": "http://example.invalid/a.mp3", "content_type": "audio/mpeg", "duration": "123"}]
  })"));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->id, "4711");
  EXPECT_EQ(full->feedId, "3");
  EXPECT_FALSE(full->unread);
  EXPECT_TRUE(full->starred);
  EXPECT_EQ(full->item.title, "Harbour");
  // The link comes back without its surrounding spaces.
  EXPECT_EQ(full->item.link, "http://example.invalid/harbour");
  // The item id is the MD5 of the trimmed link.
  EXPECT_EQ(full->item.id, clsMD5().GetMD5(QStringLiteral("http://example.invalid/harbour")));
  // 1031648401 = Tue, 10 Sep 2002 09:00:01 UTC
  EXPECT_EQ(QStringList({full->item.day, full->item.month, full->item.year, full->item.time}),
            QStringList({"10", "Sep", "2002", "09:00:01"}));
  // The author is HTML-escaped and put in its own paragraph ahead of the content.
  EXPECT_EQ(full->item.description, "<p class=\"author\">Ann &lt;Editor&gt;</p><p>Body</p>");
  // The attachment with an empty content_url is skipped; the second one supplies URL, type, and
  // duration as mediaLength.
  EXPECT_EQ(full->item.media, "http://example.invalid/a.mp3");
  EXPECT_EQ(full->item.mediaType, "audio/mpeg");
  EXPECT_EQ(full->item.mediaLength, "123");

  // A numeric id is enough for an article; null title and link are treated as missing.
  const std::optional<RemoteArticle> bare = TtrssJson::article(object(R"({"id": 5, "title": null, "link": null})"));
  ASSERT_TRUE(bare);
  // Without unread or marked fields, an article counts as unread and not starred.
  EXPECT_TRUE(bare->unread);
  EXPECT_FALSE(bare->starred);
  EXPECT_TRUE(bare->item.link.isEmpty());
  // With no link there is no item id either, and without updated there is no date.
  EXPECT_TRUE(bare->item.id.isEmpty());
  EXPECT_FALSE(bare->item.hasDate());

  // An article without an id is refused, and so is a feed whose id is not a number.
  EXPECT_FALSE(TtrssJson::article(object(R"({"title": "no id"})")));
  EXPECT_FALSE(TtrssJson::feed(object(R"({"id": "x", "title": "bad id"})")));
  // The feed's cat_id and unread arrive as strings and are read as "2" and 4.
  const std::optional<RemoteFeed> feed = TtrssJson::feed(object(R"({"id": "9", "cat_id": "2", "unread": "4"})"));
  ASSERT_TRUE(feed);
  EXPECT_EQ(feed->categoryId, "2");
  EXPECT_EQ(feed->unread, 4);
}

}  // namespace
}  // namespace tidewell
