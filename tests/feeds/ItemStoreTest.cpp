/*
 * Tests ItemStore through the single file it keeps under a temporary home. Items go in through
 * AddItemToStore, MergeNewItems, UpdateLatestMarker and the cache validator calls. The tests then
 * check the raw bytes with pugixml, or read them back through LoadStoredItems and ItemOperation.
 * Every use builds a new ItemStore over the same path, so whatever one call leaves for the next
 * passes through the file. Messages go to a scripted sink, which the tests inspect for the exact
 * title, text and icon of each failure and for silence on success.
 */
#include "core/clsMD5.h"
#include "feeds/FeedDates.h"
#include "feeds/ItemIdentity.h"
#include "feeds/ItemStore.h"
#include "support/ScriptedMessages.h"
#include "support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace tidewell {
namespace {

// Builds a FeedItem whose id is the MD5 of its link, or empty when there is no link. A non-empty
// day adds the fixed month and year, so day "07" with time "00:00:01" is stored as
// "2002-Sep-07T00:00:01". Without a day, date and time stay empty. The description is the title
// wrapped in a paragraph, so "One" gives "<p>One</p>".
FeedItem item(const QString& title, const QString& link, const QString& day = {}, const QString& time = {}) {
  FeedItem out;
  out.title = title;
  out.link = link;
  // Linkless items all share the empty id, which is why the tests reach them by occurrence through
  // ItemRef{QString(), n}.
  out.id = link.isEmpty() ? QString() : clsMD5().GetMD5(link);
  if (!day.isEmpty()) {
    out.day = day;
    out.month = QStringLiteral("Sep");
    out.year = QStringLiteral("2002");
    out.time = time;
  }
  out.description = QStringLiteral("<p>") + title + QStringLiteral("</p>");
  return out;
}

class ItemStoreTest : public ::testing::Test {
 protected:
  QString path() const { return home.file(QStringLiteral("Data/feed.fdb")); }
  QByteArray bytes() const { return home.read(QStringLiteral("Data/feed.fdb")); }
  // A fresh store on each use, so each check sees only what earlier calls wrote to the file.
  ItemStore store() const { return ItemStore(path()); }
  // Titles in stored order. A failed load gives an empty list, so the failure shows as a mismatch
  // in the caller, and the load's message lands in messages.
  QStringList titles() {
    QStringList out;
    const std::optional<StoredItems> loaded = store().LoadStoredItems(messages);
    if (loaded) {
      for (const StoredItem& stored : loaded->items) out << stored.title;
    }
    return out;
  }

  test::TempHome home;
  test::ScriptedMessages messages;
};

// Checks the written layout: root "data" with "items" before "latest", each item's id then status
// attributes, and its children in the order title, link, date, desc, media.
TEST_F(ItemStoreTest, CreatedOnDemandInTheFixedElementOrder) {
  FeedItem first = item(QStringLiteral("One & <two>"), QStringLiteral("http://x/1"), QStringLiteral("07"),
                        QStringLiteral("00:00:01"));
  first.media = QStringLiteral("http://x/1.mp3");
  store().AddItemToStore(first);
  store().AddItemToStore(item(QStringLiteral("Undated"), QString()));
  store().UpdateLatestMarker(QStringLiteral("20020907000001"));

  pugi::xml_document doc;
  // The file is read twice, once for the data and once for the size. This is consistent only
  // because nothing writes the file between the two reads.
  ASSERT_TRUE(doc.load_buffer(bytes().constData(), bytes().size()));
  pugi::xml_node data = doc.document_element();
  EXPECT_STREQ(data.name(), "data");
  EXPECT_STREQ(data.first_child().name(), "items");
  EXPECT_STREQ(data.last_child().name(), "latest");  // latest comes after items
  EXPECT_STREQ(data.child_value("latest"), "20020907000001");
  pugi::xml_node stored = data.child("items").first_child();
  EXPECT_STREQ(stored.first_attribute().name(), "id");
  EXPECT_STREQ(stored.first_attribute().value(), clsMD5().GetMD5(QStringLiteral("http://x/1")).toUtf8().constData());
  EXPECT_STREQ(stored.first_attribute().next_attribute().name(), "status");
  // A newly added item starts with status "0". A read mark later turns it to "1".
  EXPECT_STREQ(stored.attribute("status").value(), "0");
  const char* names[] = {"title", "link", "date", "desc", "media"};
  pugi::xml_node child = stored.first_child();
  for (const char* name : names) {
    ASSERT_TRUE(child);
    EXPECT_STREQ(child.name(), name);
    child = child.next_sibling();
  }
  // The ampersand and angle brackets come back intact, so they were escaped on write rather than
  // parsed as markup.
  EXPECT_STREQ(stored.child_value("title"), "One & <two>");
  EXPECT_STREQ(stored.child_value("date"), "2002-Sep-07T00:00:01");
  EXPECT_STREQ(stored.child_value("media"), "http://x/1.mp3");
  // The undated, linkless item writes empty year, month, day and time around the separators,
  // giving "--T", and an empty id attribute.
  EXPECT_STREQ(stored.next_sibling().child_value("date"), "--T");
  EXPECT_STREQ(stored.next_sibling().attribute("id").value(), "");
}

// The optional content and author elements come after media, and media carries type and length
// attributes.
TEST_F(ItemStoreTest, BodyAndEnclosureDetailsComeAfterTheKnownElements) {
  FeedItem full =
      item(QStringLiteral("Full"), QStringLiteral("http://x/full"), QStringLiteral("07"), QStringLiteral("00:00:01"));
  full.content = QStringLiteral("<p>The whole <b>article</b></p>");
  full.media = QStringLiteral("http://x/full.mp3");
  full.mediaType = QStringLiteral("audio/mpeg");
  full.mediaLength = QStringLiteral("123456");
  full.author = QStringLiteral("Ann Lee");
  FeedItem teaserOnly =
      item(QStringLiteral("Same"), QStringLiteral("http://x/same"), QStringLiteral("08"), QStringLiteral("00:00:01"));
  // Content equal to the description must not be written as a separate element.
  teaserOnly.content = teaserOnly.description;
  // The list is given newest first (teaserOnly on day 08, full on day 07). Stored oldest first,
  // full becomes items[0].
  store().MergeNewItems({teaserOnly, full});

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(bytes().constData(), bytes().size()));
  const pugi::xml_node stored = doc.child("data").child("items").first_child();
  const char* names[] = {"title", "link", "date", "desc", "media", "content", "author"};
  pugi::xml_node child = stored.first_child();
  for (const char* name : names) {
    ASSERT_TRUE(child);
    EXPECT_STREQ(child.name(), name);
    child = child.next_sibling();
  }
  EXPECT_STREQ(stored.child("media").attribute("type").value(), "audio/mpeg");
  EXPECT_STREQ(stored.child("media").attribute("length").value(), "123456");
  // A body that is the description is not stored twice; no author, no element.
  EXPECT_FALSE(stored.next_sibling().child("content"));
  EXPECT_FALSE(stored.next_sibling().child("author"));

  const std::optional<StoredItems> loaded = store().LoadStoredItems(messages);
  ASSERT_TRUE(loaded && loaded->items.size() == 2);
  EXPECT_EQ(loaded->items[0].body(), full.content);
  EXPECT_EQ(loaded->items[0].mediaLength, QStringLiteral("123456"));
  EXPECT_EQ(loaded->items[0].author, QStringLiteral("Ann Lee"));
  EXPECT_EQ(loaded->items[1].body(), teaserOnly.description);
  FeedItem info;
  // getinfo looks the item up by link and fills every detail, including the ones held in the newer
  // elements.
  ASSERT_TRUE(
      store().ItemOperation(QStringLiteral("http://x/full"), QStringLiteral("getinfo"), false, messages, &info));
  EXPECT_EQ(info.content, full.content);
  EXPECT_EQ(info.mediaType, QStringLiteral("audio/mpeg"));
  EXPECT_EQ(info.description, full.description);
  EXPECT_EQ(info.author, full.author);
}

// The file is written by hand in the older shape: no content or author elements, no media type,
// CRLF line ends and status "1".
TEST_F(ItemStoreTest, StoreWrittenBeforeBodiesStillLoads) {
  home.write(QStringLiteral("Data/feed.fdb"),
             "<?xml version=\"1.0\"?>\r\n<data><items><item id=\"" +
                 clsMD5().GetMD5(QStringLiteral("http://x/old")).toUtf8() +
                 "\" status=\"1\"><title>Old</title><link>http://x/old</link><date>2002-Sep-07T00:00:01</date>"
                 "<desc>&lt;p&gt;old description&lt;/p&gt;</desc><media>http://x/old.mp3</media></item></items>"
                 "<latest>20020907000001</latest></data>\r\n");
  const std::optional<StoredItems> loaded = store().LoadStoredItems(messages);
  ASSERT_TRUE(loaded && loaded->items.size() == 1);
  // The escaped desc text decodes back to markup, and with no content element, body() returns it.
  EXPECT_EQ(loaded->items[0].body(), QStringLiteral("<p>old description</p>"));
  EXPECT_EQ(loaded->items[0].mediaType, QString());
  FeedItem info;
  ASSERT_TRUE(store().ItemOperation(QStringLiteral("http://x/old"), QStringLiteral("getinfo"), false, messages, &info));
  EXPECT_EQ(info.body(), QStringLiteral("<p>old description</p>"));
  EXPECT_EQ(info.media, QStringLiteral("http://x/old.mp3"));
  // New items join it beside the old one.
  FeedItem fresh =
      item(QStringLiteral("New"), QStringLiteral("http://x/new"), QStringLiteral("08"), QStringLiteral("00:00:00"));
  fresh.content = QStringLiteral("<p>body</p>");
  // The merge appends after the existing item and counts only the new one.
  EXPECT_EQ(store().MergeNewItems({fresh}).added, 1);
  EXPECT_EQ(titles(), (QStringList{QStringLiteral("Old"), QStringLiteral("New")}));
  EXPECT_TRUE(messages.empty());
}

// A read mark changes the status and nothing else, whatever the store holds
// beside it (a star, a body, a second item with the same id), and refuses a
// damaged file as the document path does.
TEST_F(ItemStoreTest, ReadMarkChangesOnlyTheStatus) {
  FeedItem one =
      item(QStringLiteral("One"), QStringLiteral("http://x/1"), QStringLiteral("07"), QStringLiteral("00:00:01"));
  // The body repeats the text of the item's own id and status attributes. A status change that
  // edited bytes by search could therefore hit the body instead, and the exact byte comparison
  // below would catch that.
  one.content = QStringLiteral("<p>id=\"") + one.id + QStringLiteral("\" status=\"0\"</p>");
  FeedItem twin =
      item(QStringLiteral("Twin"), QStringLiteral("http://x/1"), QStringLiteral("08"), QStringLiteral("00:00:01"));
  // Twins come from stores written by earlier versions; a merge keeps one item per link.
  store().AddItemToStore(one);
  // Adding directly skips the merge's link check, so two items now share one id.
  store().AddItemToStore(twin);
  QByteArray starred = bytes();
  // A star attribute is added by a byte edit, to show that a read mark carries it through
  // untouched.
  starred.replace("status=\"0\"><title>Twin", "status=\"0\" starred=\"1\"><title>Twin");
  home.write(QStringLiteral("Data/feed.fdb"), starred);

  // Occurrence counts items with the same id from zero, so 1 selects Twin.
  ASSERT_TRUE(store().ItemOperation(ItemRef{one.id, 1}, QStringLiteral("read"), false, messages));
  QByteArray expected = starred;
  expected.replace("status=\"0\" starred=\"1\">", "status=\"1\" starred=\"1\">");
  // Only Twin's status flips. Every other byte, including the star and One's look-alike body, is
  // unchanged.
  EXPECT_EQ(bytes(), expected);
  // Marking an item that is already read leaves the file byte-identical.
  ASSERT_TRUE(store().ItemOperation(ItemRef{one.id, 1}, QStringLiteral("read"), false, messages));
  EXPECT_EQ(bytes(), expected);
  ASSERT_TRUE(store().ItemOperation(ItemRef{one.id, 0}, QStringLiteral("read"), false, messages));
  const std::optional<StoredItems> loaded = store().LoadStoredItems(messages);
  ASSERT_TRUE(loaded && loaded->items.size() == 2);
  EXPECT_EQ(loaded->items[0].status, QStringLiteral("1"));
  EXPECT_EQ(loaded->items[0].content, one.content);
  EXPECT_EQ(loaded->items[1].status, QStringLiteral("1"));
  // There is no third item with this id: the call fails, and messages stays empty.
  EXPECT_FALSE(store().ItemOperation(ItemRef{one.id, 2}, QStringLiteral("read"), false, messages));
  EXPECT_TRUE(messages.empty());

  // Cut short (a copy from a full disk): refused with the document path's message.
  const QByteArray cut = bytes().left(bytes().indexOf("</items>"));
  home.write(QStringLiteral("Data/feed.fdb"), cut);
  EXPECT_FALSE(store().ItemOperation(ItemRef{one.id, 0}, QStringLiteral("unread"), false, messages));
  EXPECT_EQ(messages.last().text, QStringLiteral("Failed to load the Feed Data file details."));
  // A refused operation must not rewrite the damaged file.
  EXPECT_EQ(bytes(), cut);
}

// A file holding only a latest marker has no items element. ReadLatestId still finds the marker,
// but a load reports missing records.
TEST_F(ItemStoreTest, LatestOnlyStoreHasNoItems) {
  store().UpdateLatestMarker(QStringLiteral("20020907000001"));
  EXPECT_EQ(store().ReadLatestId(), QStringLiteral("20020907000001"));
  EXPECT_FALSE(store().LoadStoredItems(messages).has_value());
  EXPECT_EQ(messages.last().title, QStringLiteral("Invalid File format!"));
  EXPECT_EQ(messages.last().text, QStringLiteral("Application failed to access Records in Feed Data file!"));
  // Appending to it does nothing, quietly.
  const QByteArray before = bytes();
  // Appending has no items element to add to, so the bytes stay as they were and no message is
  // raised.
  store().AddItemToStore(item(QStringLiteral("x"), QStringLiteral("http://x")));
  EXPECT_EQ(bytes(), before);
}

TEST_F(ItemStoreTest, MergeStoresUnknownItemsOldestFirstAndSavesOnce) {
  // A feed listed newest first: the new items are stored oldest first.
  const FeedItems parsed = {
      item(QStringLiteral("Newest"), QStringLiteral("http://x/3"), QStringLiteral("09"), QStringLiteral("10:00:00")),
      item(QStringLiteral("Middle"), QStringLiteral("http://x/2"), QStringLiteral("08"), QStringLiteral("10:00:00")),
      item(QStringLiteral("Oldest"), QStringLiteral("http://x/1"), QStringLiteral("07"), QStringLiteral("10:00:00")),
  };
  // Three unknown items, one save. latestId is the newest item's stamp in
  // year-month-day-hour-minute-second digits, even though that item is stored last.
  MergeResult merged = store().MergeNewItems(parsed);
  EXPECT_EQ(merged.added, 3);
  EXPECT_TRUE(merged.saved);
  EXPECT_EQ(merged.latestId, QStringLiteral("20020909100000"));
  // The input was newest first, so storage reverses it.
  EXPECT_EQ(titles(), (QStringList{QStringLiteral("Oldest"), QStringLiteral("Middle"), QStringLiteral("Newest")}));
  EXPECT_EQ(store().ReadLatestId(), QStringLiteral("20020909100000"));

  // The same download again adds nothing and keeps the latest id; the file is untouched.
  const QByteArray before = bytes();
  // Every link is already known: nothing is added, saved stays false, and the file keeps its exact
  // bytes.
  merged = store().MergeNewItems(parsed);
  EXPECT_EQ(merged.added, 0);
  EXPECT_FALSE(merged.saved);
  EXPECT_EQ(bytes(), before);
}

// Undated items are stored once, sort as the check that first stored them
// (kept beside them), and a linkless one is known by what it has.
TEST_F(ItemStoreTest, KnownItemsAreNotStoredAgain) {
  // With no link, this item's identity comes from its guid.
  FeedItem guidOnly = item(QStringLiteral("Guid only"), QString());
  guidOnly.guid = QStringLiteral("tag:example.org,2026:1");
  const FeedItems undated = {item(QStringLiteral("A"), QStringLiteral("http://u/a")),
                             item(QStringLiteral("B"), QStringLiteral("http://u/b")),
                             item(QStringLiteral("Twin"), QStringLiteral("http://u/a")), guidOnly};
  // The check time becomes the "seen" stamp of the undated items this merge stores.
  const QDateTime firstCheck(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
  MergeResult merged = store().MergeNewItems(undated, nullptr, firstCheck);
  // Four inputs, but Twin repeats A's link, so three are stored.
  EXPECT_EQ(merged.added, 3);  // the twin of A shares its link
  merged = store().MergeNewItems(undated, nullptr, firstCheck.addDays(1));
  EXPECT_EQ(merged.added, 0);
  // The guid-only item changed its title: still the same item.
  guidOnly.title = QStringLiteral("Guid only, corrected");
  const FeedItems more = {item(QStringLiteral("C"), QStringLiteral("http://u/c")),
                          item(QStringLiteral("A"), QStringLiteral("http://u/a")), guidOnly};
  // Only C is new. The guid item is recognised despite its changed title.
  merged = store().MergeNewItems(more, nullptr, firstCheck.addDays(2));
  EXPECT_EQ(merged.added, 1);
  // The first merge stored its list reversed (guid item, B, A), and C follows as the later
  // addition.
  EXPECT_EQ(titles(), (QStringList{"Guid only", "B", "A", "C"}));
  const std::optional<StoredItems> loaded = store().LoadStoredItems(messages);
  ASSERT_TRUE(loaded);
  // The first item keeps the first check's time. C, stored two days later, gets that later time.
  EXPECT_EQ(loaded->items[0].seen, QStringLiteral("20261201080000"));
  EXPECT_EQ(loaded->items[3].seen, QStringLiteral("20261203080000"));
  // The stored key equals the identity computed from the renamed item, so a guid item's key does
  // not depend on its title.
  EXPECT_TRUE(bytes().contains("key=\"" + ItemIdentity::of(guidOnly).toUtf8() + "\""));
}

TEST_F(ItemStoreTest, OperationsFindTheExactItem) {
  // Two items share a link and two have none: each is reachable by id and occurrence.
  store().AddItemToStore(item(QStringLiteral("First"), QStringLiteral("http://d/1")));
  store().AddItemToStore(item(QStringLiteral("No link 1"), QString()));
  store().AddItemToStore(item(QStringLiteral("Second"), QStringLiteral("http://d/1")));
  store().AddItemToStore(item(QStringLiteral("No link 2"), QString()));
  store().UpdateLatestMarker(QStringLiteral("20020101000000"));

  std::optional<StoredItems> stored = store().LoadStoredItems(messages);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->latestId, QStringLiteral("20020101000000"));
  // Second repeats First's id, and "No link 2" repeats the empty id of "No link 1", so both are
  // occurrence 1.
  ASSERT_EQ(stored->items.size(), 4u);
  EXPECT_EQ(stored->items[2].occurrence, 1);
  EXPECT_EQ(stored->items[3].occurrence, 1);

  FeedItem info;
  QString latest;
  // Besides filling info, this call writes the store's latest marker into latest. The final
  // statuses show that, with true as the fourth argument, it also marked "No link 2" read.
  EXPECT_TRUE(store().ItemOperation(stored->items[3].ref(), QStringLiteral("getinfo"), true, messages, &info, &latest));
  EXPECT_EQ(info.title, QStringLiteral("No link 2"));
  // An undated item gives empty date parts rather than defaults.
  EXPECT_EQ(info.year, QStringLiteral(""));
  EXPECT_EQ(latest, QStringLiteral("20020101000000"));
  EXPECT_TRUE(store().ItemOperation(stored->items[2].ref(), QStringLiteral("read"), false, messages));
  EXPECT_TRUE(store().ItemOperation(stored->items[2].ref(), QStringLiteral("unread"), false, messages));
  EXPECT_TRUE(store().ItemOperation(stored->items[2].ref(), QStringLiteral("read"), false, messages));
  // "check" by link finds First, and the statuses below show it leaves First's status at "0".
  EXPECT_TRUE(store().ItemOperation(QStringLiteral("http://d/1"), QStringLiteral("check"), false, messages));
  EXPECT_FALSE(store().ItemOperation(QStringLiteral("http://nowhere"), QStringLiteral("read"), false, messages));
  // There are only two linkless items (occurrences 0 and 1), so occurrence 2 fails.
  EXPECT_FALSE(store().ItemOperation(ItemRef{QString(), 2}, QStringLiteral("read"), false, messages));

  stored = store().LoadStoredItems(messages);
  QStringList statuses;
  for (const StoredItem& s : stored->items) statuses << s.status;
  EXPECT_EQ(statuses,
            (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")}));

  // Deleting by link removes the first match only.
  EXPECT_TRUE(store().ItemOperation(QStringLiteral("http://d/1"), QStringLiteral("del"), false, messages));
  EXPECT_EQ(titles(),
            (QStringList{QStringLiteral("No link 1"), QStringLiteral("Second"), QStringLiteral("No link 2")}));
  // The second linkless item, "No link 2", is removed.
  EXPECT_TRUE(store().ItemOperation(ItemRef{QString(), 1}, QStringLiteral("del"), false, messages));
  EXPECT_EQ(titles(), (QStringList{QStringLiteral("No link 1"), QStringLiteral("Second")}));
  EXPECT_TRUE(messages.empty());
}

// Each case gets exactly one exclamation message whose title and text tell a missing file from
// unparsable XML and from a file without records.
TEST_F(ItemStoreTest, DamagedOrMissingStoresAreReportedAndLeftAlone) {
  struct Case {
    QByteArray content;  // empty: no file
    const char* title;
    const char* text;
  };
  const Case cases[] = {
      {{},
       "Feed Data file is missing!",
       "Application failed to access Feed Data file. Item details cannot be fetched."},
      {"this is not XML <", "Invalid File format!", "Failed to load the Feed Data file details."},
      {"<data><latest>1</latest></data>", "Invalid File format!",
       "Application failed to access Records in Feed Data file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    QFile::remove(path());
    // Empty content means the case runs with no file at all.
    if (!c.content.isEmpty()) home.write(QStringLiteral("Data/feed.fdb"), c.content);
    messages.clear();
    EXPECT_FALSE(store().ItemOperation(QStringLiteral("http://x"), QStringLiteral("del"), false, messages));
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.last().title, QString::fromUtf8(c.title));
    EXPECT_EQ(messages.last().text, QString::fromUtf8(c.text));
    EXPECT_EQ(messages.last().icon, MessageIcon::Exclamation);
    // The merge changes nothing either.
    (void)store().MergeNewItems(
        {item(QStringLiteral("n"), QStringLiteral("http://n"), QStringLiteral("01"), QStringLiteral("00:00:00"))});
    // Only the unparsable case is compared byte for byte after the merge attempt.
    if (!c.content.isEmpty() && c.content.startsWith("this")) {
      EXPECT_EQ(bytes(), c.content);
    }
  }
  // A missing store lists as empty, without a message.
  QFile::remove(path());
  messages.clear();
  // Unlike ItemOperation, a load treats a missing file as an empty store and stays silent.
  std::optional<StoredItems> none = store().LoadStoredItems(messages);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->items.empty());
  EXPECT_TRUE(messages.empty());
}

// A hostile store (deep nesting inside an item) loads, lists and saves without
// exhausting the stack.
TEST_F(ItemStoreTest, DeeplyNestedStoreIsHandled) {
  // The desc holds this many nested elements around one word.
  const int depth = 100000;
  home.write(QStringLiteral("Data/feed.fdb"),
             "<data><items><item id=\"\" status=\"0\"><title>t</title><link/>"
             "<date>--T</date><desc>" +
                 QByteArray("<x>").repeated(depth) + "deep" + QByteArray("</x>").repeated(depth) +
                 "</desc><media/></item></items></data>");
  std::optional<StoredItems> stored = store().LoadStoredItems(messages);
  ASSERT_TRUE(stored);
  // The nested markup flattens to its text, so the description is just "deep".
  EXPECT_EQ(stored->items.at(0).description, QStringLiteral("deep"));
  // The default ItemRef reaches this empty-id item. Marking it read rewrites the whole nested
  // file, and the reload proves the rewrite is readable.
  EXPECT_TRUE(store().ItemOperation(ItemRef{}, QStringLiteral("read"), false, messages));
  stored = store().LoadStoredItems(messages);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->items.at(0).status, QStringLiteral("1"));
}

TEST_F(ItemStoreTest, CacheValidatorsStayAfterTheKnownElements) {
  const CacheValidators validators{"\"v1\"", "Sat, 07 Sep 2002 00:00:01 GMT"};
  // No items, only validators, still counts as a change and is saved.
  MergeResult merged = store().MergeNewItems({}, &validators);
  EXPECT_TRUE(merged.saved);
  EXPECT_EQ(store().ReadCacheValidators(), validators);
  merged = store().MergeNewItems(
      {item(QStringLiteral("a"), QStringLiteral("http://a"), QStringLiteral("01"), QStringLiteral("00:00:00"))},
      &validators);
  EXPECT_EQ(merged.added, 1);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(bytes().constData(), bytes().size()));
  QStringList order;
  for (pugi::xml_node n : doc.document_element().children()) order << QString::fromUtf8(n.name());
  // The validators sit in an "http" element after "latest", and a later item merge keeps that
  // order.
  EXPECT_EQ(order, (QStringList{QStringLiteral("items"), QStringLiteral("latest"), QStringLiteral("http")}));
  // Writing empty validators clears them, so a read gives the default value.
  EXPECT_TRUE(store().WriteCacheValidators({}));
  EXPECT_EQ(store().ReadCacheValidators(), CacheValidators{});
}

TEST_F(ItemStoreTest, LegacyEncodedStoreIsReadAndRewrittenAsUtf8) {
  // The title holds a single byte that is valid in the declared legacy encoding but not as UTF-8.
  home.write(QStringLiteral("Data/feed.fdb"),
             "<?xml version=\"1.0\" encoding=\"windows-1252\"?><data><items><item id=\"\" status=\"0\"><title>Caf\xe9"
             "</title><link/><date>--T</date><desc/><media/></item></items></data>");
  EXPECT_EQ(titles(), QStringList{QStringLiteral("Caf\u00e9")});
  // Any write, here a read mark, rewrites the file as UTF-8 and drops the old encoding
  // declaration, and the title reads the same afterwards.
  EXPECT_TRUE(store().ItemOperation(ItemRef{}, QStringLiteral("read"), false, messages));
  EXPECT_TRUE(bytes().contains("Caf\xc3\xa9"));
  EXPECT_FALSE(bytes().contains("windows-1252"));
  EXPECT_EQ(titles(), QStringList{QStringLiteral("Caf\u00e9")});
}

}  // namespace
}  // namespace tidewell
