// Sync with a real Tiny Tiny RSS server through tidewell-cli, as a script or
// the window drives it: the first sync past the server's page size, read and
// starred state both ways, subscriptions changed from Tidewell, changes made
// while the server is away, and the faults a user meets.

#include "SyncServerFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>

namespace tidewell::test {
namespace {

// The link feed() gives item n of feed name under this test's tag, used to find one item in the
// local store and among the server's headlines.
QString link(const QString& tag, const QString& name, int n) {
  return QStringLiteral("http://example.invalid/%1/%2/%3").arg(tag, name).arg(n);
}

// The counts a sync report says it pushed to the server, by kind (read, unread, starred,
// unstarred).
QJsonObject sent(const QJsonObject& report) { return report.value(QLatin1String("sent")).toObject(); }
// The counts a sync report says it took from the server, by kind.
QJsonObject received(const QJsonObject& report) { return report.value(QLatin1String("received")).toObject(); }

// The phone reads item 3 and stars item 7 on the server before the account exists, so the first
// sync must bring their state as well as their text.
TEST_F(SyncServer, TheFirstSyncBringsEveryArticlePastThePageSizeWithItsState) {
  const qint64 remote = subscribeOnServer(QStringLiteral("Harbour"), 250);
  const QHash<QString, QString> ids = articleIds(remote);
  ASSERT_EQ(ids.size(), 250);
  phone->mark({ids.value(link(tag, "Harbour", 3))}, QStringLiteral("unread"), false);
  phone->mark({ids.value(link(tag, "Harbour", 7))}, QStringLiteral("starred"), true);
  addAccount();

  const QJsonObject report = sync();
  EXPECT_EQ(report.value(QLatin1String("new_items")).toInt(), 250);
  EXPECT_EQ(report.value(QLatin1String("feeds")).toObject().value(QLatin1String("added")).toInt(), 1);
  const QString feed = localFeed(QStringLiteral("Harbour"));
  ASSERT_FALSE(feed.isEmpty());
  const QHash<QString, QJsonObject> stored = items(feed);
  EXPECT_EQ(stored.size(), 250);
  for (int i = 0; i < 250; ++i) EXPECT_TRUE(stored.contains(link(tag, "Harbour", i))) << i;
  EXPECT_EQ(stored.value(link(tag, "Harbour", 3)).value(QLatin1String("status")).toString(), "1");
  EXPECT_EQ(stored.value(link(tag, "Harbour", 4)).value(QLatin1String("status")).toString(), "0");
  EXPECT_TRUE(stored.value(link(tag, "Harbour", 7)).value(QLatin1String("starred")).toBool());
  EXPECT_EQ(stored.value(link(tag, "Harbour", 7)).value(QLatin1String("title")).toString(), "Harbour 7");

  // The tree, the counts and the search know the account's feed.
  const QJsonObject list = QJsonDocument::fromJson(ok({QStringLiteral("list"), QStringLiteral("--json")})).object();
  QStringList accounts;
  for (const QJsonValue& category : list.value(QLatin1String("categories")).toArray()) {
    for (const QJsonValue& f : category[QLatin1String("feeds")].toArray()) {
      accounts << f[QLatin1String("name")].toString() + QLatin1Char('=') + f[QLatin1String("account")].toString();
    }
  }
  EXPECT_TRUE(accounts.contains(QStringLiteral("Harbour=srv"))) << accounts.join(' ').toStdString();
  const QJsonObject unread = QJsonDocument::fromJson(ok({QStringLiteral("unread"), QStringLiteral("--json")})).object();
  // 250 items less item 3, which the phone read, leave 249 unread.
  EXPECT_EQ(unread.value(QLatin1String("unread")).toInt(), 249);
  // A limit of 300 keeps the search from cutting the results, so one output line per item, all
  // 250, is expected.
  EXPECT_EQ(ok({QStringLiteral("search"), QStringLiteral("--feed"), feed, QStringLiteral("Article"),
                QStringLiteral("--limit"), QStringLiteral("300")})
                .count('\n'),
            250);

  // Nothing new the second time, nothing stored twice.
  EXPECT_EQ(sync().value(QLatin1String("new_items")).toInt(), 0);
  EXPECT_EQ(items(feed).size(), 250);
}

// Six items; 0 to 2 are changed in Tidewell, 3 and 4 on the phone, and 5 on both sides.
TEST_F(SyncServer, ReadAndStarredStateGoesBothWaysAndTheQueuedChangeWinsAConflict) {
  const qint64 remote = subscribeOnServer(QStringLiteral("Tides"), 6);
  addAccount();
  sync();
  const QString feed = localFeed(QStringLiteral("Tides"));
  const QHash<QString, QString> ids = articleIds(remote);
  const QHash<QString, QJsonObject> stored = items(feed);
  auto itemId = [&](int n) { return stored.value(link(tag, "Tides", n)).value(QLatin1String("id")).toString(); };

  // Tidewell to the server.
  ok({QStringLiteral("mark-read"), feed, itemId(0), itemId(1)});
  ok({QStringLiteral("star"), feed, itemId(2)});
  // The server to Tidewell.
  phone->mark({ids.value(link(tag, "Tides", 3))}, QStringLiteral("unread"), false);
  phone->mark({ids.value(link(tag, "Tides", 4))}, QStringLiteral("starred"), true);
  // Both sides change article 5 while apart: the phone reads it, Tidewell
  // reads it and then marks it unread again. Tidewell's change reaches the
  // server later (at this sync), so it wins.
  phone->mark({ids.value(link(tag, "Tides", 5))}, QStringLiteral("unread"), false);
  ok({QStringLiteral("mark-read"), feed, itemId(5)});
  ok({QStringLiteral("mark-unread"), feed, itemId(5)});

  const QJsonObject report = sync();
  // Item 5's read and then unread leave one unread to send, so read counts only items 0 and 1.
  EXPECT_EQ(sent(report), (QJsonObject{{"read", 2}, {"unread", 1}, {"starred", 1}, {"unstarred", 0}}));
  // The phone's read of item 5 is not counted as received, since the queued local change wins;
  // only item 3's read and item 4's star come back.
  EXPECT_EQ(received(report), (QJsonObject{{"read", 1}, {"unread", 0}, {"starred", 1}, {"unstarred", 0}}));

  QHash<QString, QJsonObject> server;
  for (const QJsonObject& h : phone->headlines(remote)) server.insert(h[QLatin1String("link")].toString(), h);
  EXPECT_FALSE(server.value(link(tag, "Tides", 0)).value(QLatin1String("unread")).toBool());
  EXPECT_FALSE(server.value(link(tag, "Tides", 1)).value(QLatin1String("unread")).toBool());
  EXPECT_TRUE(server.value(link(tag, "Tides", 2)).value(QLatin1String("marked")).toBool());
  EXPECT_TRUE(server.value(link(tag, "Tides", 5)).value(QLatin1String("unread")).toBool());
  const QHash<QString, QJsonObject> local = items(feed);
  EXPECT_EQ(local.value(link(tag, "Tides", 3)).value(QLatin1String("status")).toString(), "1");
  EXPECT_TRUE(local.value(link(tag, "Tides", 4)).value(QLatin1String("starred")).toBool());
  EXPECT_EQ(local.value(link(tag, "Tides", 5)).value(QLatin1String("status")).toString(), "0");

  // Undone on the phone, undone here; nothing is sent back.
  phone->mark({ids.value(link(tag, "Tides", 3))}, QStringLiteral("unread"), true);
  phone->mark({ids.value(link(tag, "Tides", 4))}, QStringLiteral("starred"), false);
  const QJsonObject again = sync();
  // The phone's undo comes back as one unread and one unstarred, and nothing was queued locally,
  // so nothing is sent.
  EXPECT_EQ(received(again), (QJsonObject{{"read", 0}, {"unread", 1}, {"starred", 0}, {"unstarred", 1}}));
  EXPECT_EQ(sent(again), (QJsonObject{{"read", 0}, {"unread", 0}, {"starred", 0}, {"unstarred", 0}}));
  EXPECT_EQ(items(feed).value(link(tag, "Tides", 3)).value(QLatin1String("status")).toString(), "0");
}

// Categories are made by SQL; Quay is subscribed under News so that the account brings that
// category on its first sync.
TEST_F(SyncServer, SubscribingMovingAndUnsubscribingHappenOnTheServer) {
  const qint64 news = makeCategory(QStringLiteral("News"));
  const qint64 later = makeCategory(QStringLiteral("Later"));
  subscribeOnServer(QStringLiteral("Quay"), 2, news);
  addAccount();
  sync();
  ASSERT_TRUE(server.writeFeed(tag + QStringLiteral("Pier"), feed(QStringLiteral("Pier"), 5)));

  // add-feed prints the new local feed's id; the category is given in lower case and the server is
  // still expected to file the feed under News.
  const QString feedId = QString::fromUtf8(ok({QStringLiteral("add-feed"), server.feedUrl(tag + QStringLiteral("Pier")),
                                               QStringLiteral("--account"), QStringLiteral("srv"),
                                               QStringLiteral("--category"), QStringLiteral("news")}))
                             .trimmed();
  ASSERT_FALSE(feedId.isEmpty());
  EXPECT_EQ(items(feedId).size(), 5);
  // The first feed with this title in the server's getFeeds answer for cat_id -3, or an empty
  // object when there is none.
  auto serverFeed = [&](const QString& title) {
    for (const QJsonValue& f :
         phone->call({{QStringLiteral("op"), QStringLiteral("getFeeds")}, {QStringLiteral("cat_id"), -3}}).toArray()) {
      if (f[QLatin1String("title")].toString() == title) return f.toObject();
    }
    return QJsonObject();
  };
  EXPECT_EQ(serverFeed(QStringLiteral("Pier")).value(QLatin1String("cat_id")).toInteger(), news);

  // Read marks survive the move, which the API can only do by subscribing again.
  const QString first = items(feedId).value(link(tag, "Pier", 0)).value(QLatin1String("id")).toString();
  ok({QStringLiteral("mark-read"), feedId, first});
  sync();
  ok({QStringLiteral("move-feed"), feedId, QStringLiteral("Later")});
  const QJsonObject moved = serverFeed(QStringLiteral("Pier"));
  EXPECT_EQ(moved.value(QLatin1String("cat_id")).toInteger(), later);
  const QJsonObject list = QJsonDocument::fromJson(ok({QStringLiteral("list"), QStringLiteral("--json")})).object();
  QString category;
  for (const QJsonValue& c : list.value(QLatin1String("categories")).toArray()) {
    for (const QJsonValue& f : c[QLatin1String("feeds")].toArray()) {
      if (f[QLatin1String("id")].toString() == feedId) category = c[QLatin1String("name")].toString();
    }
  }
  EXPECT_EQ(category, "Later");
  // After the move nothing is new and no unread comes back: the read mark held on both sides.
  const QJsonObject report = sync();
  EXPECT_EQ(report.value(QLatin1String("new_items")).toInt(), 0);
  EXPECT_EQ(received(report).value(QLatin1String("unread")).toInt(), 0);
  EXPECT_EQ(items(feedId).value(link(tag, "Pier", 0)).value(QLatin1String("status")).toString(), "1");
  QHash<QString, QJsonObject> onServer;
  // The moved feed's id is read again, since the server's id may change when the feed is
  // subscribed again.
  for (const QJsonObject& h : phone->headlines(moved.value(QLatin1String("id")).toInteger())) {
    onServer.insert(h[QLatin1String("link")].toString(), h);
  }
  EXPECT_EQ(onServer.size(), 5);
  // A default of true makes a missing item fail the check, not pass it.
  EXPECT_FALSE(onServer.value(link(tag, "Pier", 0)).value(QLatin1String("unread")).toBool(true));

  // Deleting removes the feed on the server, from the local tree and its store file, so the next
  // sync finds nothing left to remove.
  ok({QStringLiteral("delete-feed"), feedId});
  EXPECT_TRUE(serverFeed(QStringLiteral("Pier")).isEmpty());
  EXPECT_TRUE(localFeed(QStringLiteral("Pier")).isEmpty());
  EXPECT_FALSE(QFile::exists(home.paths().itemStore(feedId)));
  EXPECT_EQ(sync().value(QLatin1String("feeds")).toObject().value(QLatin1String("removed")).toInt(), 0);
}

}  // namespace
}  // namespace tidewell::test
