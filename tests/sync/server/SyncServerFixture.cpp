/*
 * Implements the Phone client and the SyncServer fixture that the server sync tests share. Phone
 * wraps one TtrssClient and turns each asynchronous call into a blocking one with its own event
 * loop, signing in first when it is not signed in yet. SetUp picks the server through attach(),
 * makes a fresh user and a tag that goes into every link, and only then builds the phone, which
 * later helpers use. The remaining helpers run tidewell-cli against the test's home folder through
 * cli() and ok(), and read its JSON or line-per-item output into lookups keyed by name or link.
 */
#include "SyncServerFixture.h"

#include "support/FeedBuilder.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace tidewell::test {

// The password comes from TtrssTestServer for the same user the fixture made, and the User-Agent
// tells this client apart from the application's.
Phone::Phone(const QString& server, const QString& user) {
  TtrssEndpoint endpoint;
  endpoint.server = server;
  endpoint.user = user;
  endpoint.password = TtrssTestServer::passwordOf(user);
  endpoint.userAgent = "TestPhone/1.0";
  client_ = std::make_unique<TtrssClient>(&manager_, endpoint);
}

// The loop runs until the answer arrives or signing in fails; a failure of either fails the test
// and leaves content as a null value.
QJsonValue Phone::call(const QJsonObject& request) {
  QEventLoop loop;
  QJsonValue content;
  auto send = [&] {
    client_->call(request, [&](Result<QJsonValue> answer) {
      EXPECT_TRUE(answer.ok()) << answer.error().description.toStdString();
      if (answer) content = answer.value();
      loop.quit();
    });
  };
  if (client_->signedIn()) {
    send();
  } else {
    client_->login([&](Status signedIn) {
      EXPECT_TRUE(signedIn.ok()) << signedIn.error().description.toStdString();
      if (!signedIn) return loop.quit();
      send();
    });
  }
  loop.exec();
  return content;
}

// Pages by 200 using skip 0, 200, 400 and so on, until a page comes back shorter than 200. A
// 250-article feed takes two calls (200 then 50); exactly 200 takes a third, empty page.
std::vector<QJsonObject> Phone::headlines(qint64 feedId, const QString& viewMode) {
  std::vector<QJsonObject> all;
  for (int skip = 0;; skip += 200) {
    const QJsonArray page = call({{QStringLiteral("op"), QStringLiteral("getHeadlines")},
                                  {QStringLiteral("feed_id"), feedId},
                                  {QStringLiteral("view_mode"), viewMode},
                                  {QStringLiteral("order_by"), QStringLiteral("date_reverse")},
                                  {QStringLiteral("limit"), 200},
                                  {QStringLiteral("skip"), skip}})
                                .toArray();
    for (const QJsonValue& h : page) all.push_back(h.toObject());
    if (page.size() < 200) return all;
  }
}

// Any field other than "starred" is sent as the unread field, and on picks the mode: mark({id},
// "unread", false) reads the article.
void Phone::mark(const QStringList& articleIds, const QString& field, bool on) {
  call({{QStringLiteral("op"), QStringLiteral("updateArticle")},
        {QStringLiteral("article_ids"), articleIds.join(QLatin1Char(','))},
        {QStringLiteral("mode"), on ? 1 : 0},
        {QStringLiteral("field"), field == QLatin1String("starred") ? 0 : 2}});
}

void Phone::refresh(qint64 feedId) {
  call({{QStringLiteral("op"), QStringLiteral("updateFeed")}, {QStringLiteral("feed_id"), feedId}});
}

// A failed attach ends SetUp at the ASSERT, before a user or phone exists. The tag is a fresh UUID
// in its 32-digit form, so links and feed files differ from those of every other test on the
// shared server.
void SyncServer::SetUp() {
  ASSERT_TRUE(attach()) << server.error().toStdString();
  user = server.addUser();
  ASSERT_FALSE(user.isEmpty()) << server.error().toStdString();
  tag = QUuid::createUuid().toString(QUuid::Id128);
  phone = std::make_unique<Phone>(server.url(), user);
}

CliRun SyncServer::cli(const QStringList& args, const QByteArray& input) {
  return runCli(QStringList{QStringLiteral("--home"), home.path()} + args, input);
}

// EXPECT rather than ASSERT: a failed command is reported with its arguments and standard error,
// the test goes on, and whatever was printed is still returned.
QByteArray SyncServer::ok(const QStringList& args, const QByteArray& input) {
  const CliRun run = cli(args, input);
  EXPECT_EQ(run.exitCode, 0) << args.join(QLatin1Char(' ')).toStdString() << ": " << run.err.toStdString();
  return run.out;
}

// Builds items from the highest number down, each one hour apart, so the first entry is the
// newest. For count 3 and firstNumber 0 the order is 2, 1, 0: item 2 is dated 398 hours before the
// fixed newest time and item 0 400 hours before.
QByteArray SyncServer::feed(const QString& name, int count, int firstNumber) {
  QList<QByteArray> entries;
  const QDateTime newest = QDateTime(QDate(2026, 11, 30), QTime(12, 0), Qt::UTC);
  for (int i = firstNumber + count - 1; i >= firstNumber; --i) {
    entries << rssItem(QStringLiteral("%1 %2").arg(name).arg(i),
                       QStringLiteral("http://example.invalid/%1/%2/%3").arg(tag, name).arg(i),
                       newest.addSecs(3600 * (i - 400)).toString(Qt::RFC2822Date),
                       QStringLiteral("<p>Article %1 of %2</p>").arg(i).arg(name));
  }
  return rss(entries, name);
}

// The feed is written under tag plus name so each test serves its own file. A status code other
// than 1 fails the check, with the whole status printed. The refresh makes the server fetch the
// feed now, so its articles exist before the test goes on.
qint64 SyncServer::subscribeOnServer(const QString& name, int count, qint64 categoryId) {
  EXPECT_TRUE(server.writeFeed(tag + name, feed(name, count)));
  const QJsonObject status = phone
                                 ->call({{QStringLiteral("op"), QStringLiteral("subscribeToFeed")},
                                         {QStringLiteral("feed_url"), server.feedUrl(tag + name)},
                                         {QStringLiteral("category_id"), categoryId}})
                                 .toObject()
                                 .value(QLatin1String("status"))
                                 .toObject();
  EXPECT_EQ(status.value(QLatin1String("code")).toInt(), 1) << QJsonDocument(status).toJson().toStdString();
  const qint64 id = status.value(QLatin1String("feed_id")).toInteger();
  phone->refresh(id);
  return id;
}

// Inserts into the server's database for this test's user and returns the new id that the query
// prints; 0 if the output is not a number.
qint64 SyncServer::makeCategory(const QString& title) {
  // The API makes no categories; the server's own pages do, as this does.
  return server
      .sql(QStringLiteral("INSERT INTO ttrss_feed_categories (owner_uid, title) SELECT id, '%1' FROM ttrss_users "
                          "WHERE login = '%2' RETURNING id")
               .arg(title, user))
      .trimmed()
      .toLongLong();
}

// The password is piped on standard input followed by a newline, and the account is named srv, the
// name sync() and syncRun() pass.
void SyncServer::addAccount() {
  ok({QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("ttrss"), server.url(), QStringLiteral("--user"),
      user, QStringLiteral("--password-stdin"), QStringLiteral("--name"), QStringLiteral("srv")},
     TtrssTestServer::passwordOf(user).toUtf8() + "\n");
}

QJsonObject SyncServer::sync() {
  return QJsonDocument::fromJson(
             ok({QStringLiteral("account"), QStringLiteral("sync"), QStringLiteral("srv"), QStringLiteral("--json")}))
      .object();
}

// The first feed in list --json whose name matches, searched category by category; an empty string
// when none does.
QString SyncServer::localFeed(const QString& title) {
  const QJsonObject list = QJsonDocument::fromJson(ok({QStringLiteral("list"), QStringLiteral("--json")})).object();
  for (const QJsonValue& category : list.value(QLatin1String("categories")).toArray()) {
    for (const QJsonValue& feed : category[QLatin1String("feeds")].toArray()) {
      if (feed[QLatin1String("name")].toString() == title) return feed[QLatin1String("id")].toString();
    }
  }
  return {};
}

// Parses each non-empty output line as one item. An item stored twice fails the check and the
// later line replaces the earlier one in the hash.
QHash<QString, QJsonObject> SyncServer::items(const QString& feedId) {
  QHash<QString, QJsonObject> byLink;
  for (const QByteArray& line : ok({QStringLiteral("items"), feedId}).split('\n')) {
    if (line.isEmpty()) continue;
    const QJsonObject item = QJsonDocument::fromJson(line).object();
    EXPECT_FALSE(byLink.contains(item[QLatin1String("link")].toString())) << "stored twice: " << line.toStdString();
    byLink.insert(item[QLatin1String("link")].toString(), item);
  }
  return byLink;
}

// Article ids are turned into decimal strings so they can be passed straight to Phone::mark.
QHash<QString, QString> SyncServer::articleIds(qint64 feedId) {
  QHash<QString, QString> byLink;
  for (const QJsonObject& h : phone->headlines(feedId)) {
    byLink.insert(h[QLatin1String("link")].toString(), QString::number(h[QLatin1String("id")].toInteger()));
  }
  return byLink;
}

}  // namespace tidewell::test
