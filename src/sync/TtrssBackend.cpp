#include "sync/TtrssBackend.h"

#include "sync/SyncError.h"
#include "sync/SyncTexts.h"
#include "sync/TtrssJson.h"

#include <QJsonArray>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace tidewell {

namespace {

// Passes a getHeadlines list may take: the caller's order, then others that
// break its ties differently.
const QStringList kOrders = {QString(), QStringLiteral("date_reverse"), QStringLiteral("feed_dates"),
                             QStringLiteral("title")};

// A day less a margin: the "Recently read" feed covers the last 24 hours.
constexpr qint64 kRecentlyReadSeconds = qint64(23) * 3600;

// Ids per getArticle or updateArticle call: the server splits its own list.
constexpr size_t kIdsPerCall = 200;

QJsonObject headlinesRequest(const QString& feedId, const QString& viewMode, bool withContent) {
  QJsonObject request{{QStringLiteral("op"), QStringLiteral("getHeadlines")},
                      {QStringLiteral("feed_id"), feedId.toLongLong()},
                      {QStringLiteral("view_mode"), viewMode},
                      {QStringLiteral("is_cat"), false}};
  if (withContent) {
    request.insert(QStringLiteral("show_content"), true);
    request.insert(QStringLiteral("include_attachments"), true);
  }
  return request;
}

QString joined(const std::vector<QString>& ids, size_t from, size_t count) {
  QStringList part;
  for (size_t i = from; i < ids.size() && i < from + count; ++i) part << ids[i];
  return part.join(QLatin1Char(','));
}

ArticleBatch batchOf(const TtrssBackend::Headlines& headlines, QString cursor) {
  ArticleBatch batch;
  qint64 highest = cursor.toLongLong();
  for (const QJsonObject& headline : headlines) {
    std::optional<RemoteArticle> article = TtrssJson::article(headline);
    if (!article) continue;
    highest = std::max(highest, article->id.toLongLong());
    batch.articles.push_back(std::move(*article));
  }
  batch.cursor = highest > 0 ? QString::number(highest) : cursor;
  return batch;
}

}  // namespace

TtrssBackend::TtrssBackend(QNetworkAccessManager* manager, TtrssEndpoint endpoint, QObject* parent)
    : QObject(parent), client_(manager, std::move(endpoint), this) {}

ErrorInfo TtrssBackend::badAnswer(const QString& operation) const {
  return {static_cast<int>(SyncError::BadAnswer), client_.endpoint().server,
          sync_text::badAnswer(client_.endpoint().server, operation)};
}

void TtrssBackend::signIn(StatusDone done) { client_.login(std::move(done)); }

void TtrssBackend::signOut(StatusDone done) { client_.logout(std::move(done)); }

void TtrssBackend::abort() { client_.abort(); }

void TtrssBackend::fetchTree(Done<RemoteTree> done) {
  client_.call({{QStringLiteral("op"), QStringLiteral("getCategories")}, {QStringLiteral("include_empty"), true}},
               [this, done = std::move(done)](Result<QJsonValue> categories) {
                 if (!categories) return done(Result<RemoteTree>::failure(categories.error()));
                 if (!categories.value().isArray())
                   return done(Result<RemoteTree>::failure(badAnswer(QStringLiteral("getCategories"))));
                 auto tree = std::make_shared<RemoteTree>();
                 for (const QJsonValue value : categories.value().toArray()) {
                   std::optional<RemoteCategory> category = TtrssJson::category(value.toObject());
                   // Labels (-2) and Special (-1) are views, not categories.
                   if (category && category->id.toLongLong() >= 0) tree->categories.push_back(std::move(*category));
                 }
                 // -3: every feed, without the virtual ones.
                 client_.call({{QStringLiteral("op"), QStringLiteral("getFeeds")}, {QStringLiteral("cat_id"), -3}},
                              [this, tree, done](Result<QJsonValue> feeds) {
                                if (!feeds) return done(Result<RemoteTree>::failure(feeds.error()));
                                if (!feeds.value().isArray()) {
                                  return done(Result<RemoteTree>::failure(badAnswer(QStringLiteral("getFeeds"))));
                                }
                                for (const QJsonValue value : feeds.value().toArray()) {
                                  std::optional<RemoteFeed> feed = TtrssJson::feed(value.toObject());
                                  if (feed && feed->id.toLongLong() > 0) tree->feeds.push_back(std::move(*feed));
                                }
                                done(std::move(*tree));
                              });
               });
}

void TtrssBackend::pageHeadlines(const QJsonObject& request, Done<Headlines> done,
                                 std::function<bool(const Headlines& page)> stop) {
  struct Run {
    QJsonObject request;
    Done<Headlines> done;
    std::function<bool(const Headlines&)> stop;
    Headlines all;
    QSet<qint64> seen;
    int pass = 0;
    int skip = 0;
    int passRows = 0;
  };
  auto run = std::make_shared<Run>(Run{request, std::move(done), std::move(stop), {}, {}, 0, 0, 0});
  auto next = std::make_shared<std::function<void()>>();
  // The function holds itself only through a weak pointer: a finished run frees everything.
  std::weak_ptr<std::function<void()>> weakNext = next;
  *next = [this, run, weakNext] {
    QJsonObject call = run->request;
    call.insert(QStringLiteral("limit"), kPageSize);
    call.insert(QStringLiteral("skip"), run->skip);
    const QString order = run->pass == 0 ? call.value(QLatin1String("order_by")).toString() : kOrders.value(run->pass);
    if (order.isEmpty()) {
      call.remove(QStringLiteral("order_by"));
    } else {
      call.insert(QStringLiteral("order_by"), order);
    }
    std::shared_ptr<std::function<void()>> self = weakNext.lock();
    client_.call(call, [this, run, self](Result<QJsonValue> answer) {
      if (!answer) return run->done(Result<Headlines>::failure(answer.error()));
      if (!answer.value().isArray())
        return run->done(Result<Headlines>::failure(badAnswer(QStringLiteral("getHeadlines"))));
      const QJsonArray rows = answer.value().toArray();
      Headlines page;
      for (const QJsonValue value : rows) {
        const QJsonObject headline = value.toObject();
        const qint64 id = TtrssJson::integer(headline.value(QLatin1String("id")), -1);
        if (id < 0) continue;
        page.push_back(headline);
        if (!run->seen.contains(id)) {
          run->seen.insert(id);
          run->all.push_back(headline);
        }
      }
      run->passRows += static_cast<int>(rows.size());
      if (run->stop && run->stop(page)) return run->done(std::move(run->all));
      if (rows.size() >= kPageSize) {
        run->skip += static_cast<int>(rows.size());
        return (*self)();
      }
      // A pass that met an article twice has left another out: its order
      // gave ties different places on different pages.
      if (run->seen.size() < run->passRows && run->pass + 1 < kOrders.size()) {
        ++run->pass;
        run->skip = 0;
        run->passRows = 0;
        return (*self)();
      }
      run->done(std::move(run->all));
    });
  };
  (*next)();
}

void TtrssBackend::fetchNewArticles(const QString& cursor, Done<ArticleBatch> done) {
  // -4: every article of every feed. Oldest first, so that articles stored
  // while the pages are read come after them instead of moving them.
  QJsonObject request = headlinesRequest(QStringLiteral("-4"), QStringLiteral("all_articles"), true);
  request.insert(QStringLiteral("since_id"), cursor.toLongLong());
  request.insert(QStringLiteral("order_by"), QStringLiteral("date_reverse"));
  pageHeadlines(request, [cursor, done = std::move(done)](Result<Headlines> headlines) {
    if (!headlines) return done(Result<ArticleBatch>::failure(headlines.error()));
    done(batchOf(headlines.value(), cursor));
  });
}

void TtrssBackend::fetchFeedArticles(const QString& feedId, Done<ArticleBatch> done) {
  QJsonObject request = headlinesRequest(feedId, QStringLiteral("all_articles"), true);
  request.insert(QStringLiteral("order_by"), QStringLiteral("date_reverse"));
  pageHeadlines(request, [done = std::move(done)](Result<Headlines> headlines) {
    if (!headlines) return done(Result<ArticleBatch>::failure(headlines.error()));
    done(batchOf(headlines.value(), QString()));
  });
}

void TtrssBackend::fetchArticles(const std::vector<QString>& ids, Done<ArticleBatch> done) {
  if (ids.empty()) {
    QTimer::singleShot(0, this, [done = std::move(done)] { done(ArticleBatch{}); });
    return;
  }
  auto batch = std::make_shared<ArticleBatch>();
  auto next = std::make_shared<std::function<void(size_t)>>();
  std::weak_ptr<std::function<void(size_t)>> weakNext = next;
  *next = [this, ids, batch, weakNext, done = std::move(done)](size_t from) {
    if (from >= ids.size()) return done(std::move(*batch));
    std::shared_ptr<std::function<void(size_t)>> self = weakNext.lock();
    client_.call({{QStringLiteral("op"), QStringLiteral("getArticle")},
                  {QStringLiteral("article_id"), joined(ids, from, kIdsPerCall)}},
                 [this, batch, self, from, done](Result<QJsonValue> answer) {
                   if (!answer) return done(Result<ArticleBatch>::failure(answer.error()));
                   if (!answer.value().isArray()) {
                     return done(Result<ArticleBatch>::failure(badAnswer(QStringLiteral("getArticle"))));
                   }
                   for (const QJsonValue value : answer.value().toArray()) {
                     if (std::optional<RemoteArticle> article = TtrssJson::article(value.toObject())) {
                       batch->articles.push_back(std::move(*article));
                     }
                   }
                   (*self)(from + kIdsPerCall);
                 });
  };
  (*next)(0);
}

void TtrssBackend::fetchStates(const StateQuery& query, Done<RemoteStates> done) {
  struct Run {
    StateQuery query;
    Done<RemoteStates> done;
    RemoteStates states;
    QHash<QString, bool> unread;  // the base's unread flags as far as known now
    QSet<QString> unknown;
    std::vector<QString> feedsToRead;
  };
  auto run = std::make_shared<Run>();
  run->query = query;
  run->done = std::move(done);
  for (auto it = query.base.cbegin(); it != query.base.cend(); ++it) run->unread.insert(it.key(), it->unread);

  auto note = [run](const QString& id, bool unread) {
    if (run->query.base.contains(id)) {
      run->states.unread.insert(id, unread);
      run->unread.insert(id, unread);
    } else if (unread) {
      run->unknown.insert(id);
    }
  };

  // Each feed whose unread list is read whole, one after the other.
  auto readFeeds = std::make_shared<std::function<void(size_t)>>();
  std::weak_ptr<std::function<void(size_t)>> weakReadFeeds = readFeeds;
  *readFeeds = [this, run, note, weakReadFeeds](size_t index) {
    if (index >= run->feedsToRead.size()) {
      run->states.unknown.assign(run->unknown.cbegin(), run->unknown.cend());
      return run->done(std::move(run->states));
    }
    std::shared_ptr<std::function<void(size_t)>> self = weakReadFeeds.lock();
    const QString feedId = run->feedsToRead[index];
    pageHeadlines(headlinesRequest(feedId, QStringLiteral("unread"), false),
                  [run, note, self, feedId, index](Result<Headlines> headlines) {
                    if (!headlines) return run->done(Result<RemoteStates>::failure(headlines.error()));
                    QSet<QString> unread;
                    for (const QJsonObject& headline : headlines.value()) {
                      unread.insert(TtrssJson::id(headline.value(QLatin1String("id"))));
                    }
                    for (auto it = run->query.base.cbegin(); it != run->query.base.cend(); ++it) {
                      if (it->feedId == feedId && !it->detached) note(it.key(), unread.contains(it.key()));
                    }
                    for (const QString& id : unread) {
                      if (!run->query.base.contains(id)) note(id, true);
                    }
                    (*self)(index + 1);
                  });
  };

  // The feeds whose server count differs from what the base leaves expected.
  auto chooseFeeds = [run, readFeeds](bool everyFeed) {
    QHash<QString, int> expected;
    for (auto it = run->query.base.cbegin(); it != run->query.base.cend(); ++it) {
      if (!it->detached && run->unread.value(it.key())) ++expected[it->feedId];
    }
    for (const RemoteFeed& feed : run->query.tree.feeds) {
      if (everyFeed || feed.unread < 0 || feed.unread != expected.value(feed.id)) run->feedsToRead.push_back(feed.id);
    }
    (*readFeeds)(0);
  };

  const bool full = query.full || !query.lastSync.isValid() ||
                    query.lastSync.secsTo(QDateTime::currentDateTimeUtc()) > kRecentlyReadSeconds;
  // Starred: the whole list (-1), most recently starred first.
  pageHeadlines(headlinesRequest(QStringLiteral("-1"), QStringLiteral("all_articles"), false),
                [this, run, note, chooseFeeds, full](Result<Headlines> starred) {
                  if (!starred) return run->done(Result<RemoteStates>::failure(starred.error()));
                  QSet<QString> ids;
                  for (const QJsonObject& headline : starred.value()) {
                    ids.insert(TtrssJson::id(headline.value(QLatin1String("id"))));
                  }
                  for (auto it = run->query.base.cbegin(); it != run->query.base.cend(); ++it) {
                    run->states.starred.insert(it.key(), ids.contains(it.key()));
                  }
                  if (full) return chooseFeeds(true);
                  // -6, "Recently read": read in the last day, the latest first.
                  pageHeadlines(
                      headlinesRequest(QStringLiteral("-6"), QStringLiteral("all_articles"), false),
                      [run, note, chooseFeeds](Result<Headlines> recent) {
                        if (!recent) return run->done(Result<RemoteStates>::failure(recent.error()));
                        for (const QJsonObject& headline : recent.value()) {
                          const QString id = TtrssJson::id(headline.value(QLatin1String("id")));
                          if (run->query.base.contains(id)) note(id, false);
                        }
                        chooseFeeds(false);
                      },
                      [run](const Headlines& page) {
                        // Past the reads since the last sync once a page
                        // holds nothing the base had unread.
                        for (const QJsonObject& headline : page) {
                          if (run->unread.value(TtrssJson::id(headline.value(QLatin1String("id"))), false)) {
                            return false;
                          }
                        }
                        return true;
                      });
                });
}

void TtrssBackend::sendStates(const std::vector<RemoteStateChange>& changes, StatusDone done) {
  if (changes.empty()) {
    QTimer::singleShot(0, this, [done = std::move(done)] { done(Status::success()); });
    return;
  }
  // One updateArticle per field and value: (field, mode) -> ids.
  struct Group {
    int field;  // 0 marked, 2 unread
    int mode;   // 1 set, 0 clear
    std::vector<QString> ids;
  };
  auto groups = std::make_shared<std::vector<Group>>();
  for (const RemoteStateChange& change : changes) {
    const int field = change.field == RemoteField::Starred ? 0 : 2;
    const int mode = change.value ? 1 : 0;
    auto found = std::find_if(groups->begin(), groups->end(),
                              [&](const Group& g) { return g.field == field && g.mode == mode; });
    if (found == groups->end()) {
      groups->push_back({field, mode, {}});
      found = groups->end() - 1;
    }
    found->ids.push_back(change.articleId);
  }
  auto next = std::make_shared<std::function<void(size_t, size_t)>>();
  std::weak_ptr<std::function<void(size_t, size_t)>> weakNext = next;
  *next = [this, groups, weakNext, done = std::move(done)](size_t group, size_t from) {
    if (group >= groups->size()) return done(Status::success());
    const Group& g = (*groups)[group];
    if (from >= g.ids.size()) return (*weakNext.lock())(group + 1, 0);
    std::shared_ptr<std::function<void(size_t, size_t)>> self = weakNext.lock();
    client_.call({{QStringLiteral("op"), QStringLiteral("updateArticle")},
                  {QStringLiteral("article_ids"), joined(g.ids, from, kIdsPerCall)},
                  {QStringLiteral("mode"), g.mode},
                  {QStringLiteral("field"), g.field}},
                 [self, group, from, done](Result<QJsonValue> answer) {
                   if (!answer) return done(Status::failure(answer.error()));
                   (*self)(group, from + kIdsPerCall);
                 });
  };
  (*next)(0, 0);
}

void TtrssBackend::subscribe(const QString& url, const QString& categoryId, Done<QString> done) {
  client_.call({{QStringLiteral("op"), QStringLiteral("subscribeToFeed")},
                {QStringLiteral("feed_url"), url},
                {QStringLiteral("category_id"), categoryId.toLongLong()}},
               [this, url, done = std::move(done)](Result<QJsonValue> answer) {
                 if (!answer) return done(Result<QString>::failure(answer.error()));
                 const QJsonObject status = answer.value().toObject().value(QLatin1String("status")).toObject();
                 const qint64 code = TtrssJson::integer(status.value(QLatin1String("code")), -1);
                 const QString feedId = TtrssJson::id(status.value(QLatin1String("feed_id")));
                 if ((code == 0 || code == 1) && !feedId.isEmpty()) return done(feedId);
                 if (code < 0) return done(Result<QString>::failure(badAnswer(QStringLiteral("subscribeToFeed"))));
                 // 2: not a valid address, 3: a page without a feed, 4: a page
                 // with several, 5: not downloaded (with the server's message).
                 QString reason = QStringLiteral("code %1").arg(code);
                 const QString message = TtrssJson::text(status.value(QLatin1String("message")));
                 if (!message.isEmpty()) reason += QStringLiteral(", ") + message;
                 done(Result<QString>::failure({static_cast<int>(SyncError::Refused), client_.endpoint().server,
                                                sync_text::subscribeFailed(url, reason)}));
               });
}

void TtrssBackend::unsubscribe(const QString& feedId, StatusDone done) {
  client_.call(
      {{QStringLiteral("op"), QStringLiteral("unsubscribeFeed")}, {QStringLiteral("feed_id"), feedId.toLongLong()}},
      [done = std::move(done)](Result<QJsonValue> answer) {
        done(answer ? Status::success() : Status::failure(answer.error()));
      });
}

void TtrssBackend::moveFeed(const RemoteFeed& feed, const QString& categoryId, Done<QString> done) {
  unsubscribe(feed.id, [this, feed, categoryId, done = std::move(done)](Status gone) {
    if (!gone) return done(Result<QString>::failure(gone.error()));
    subscribe(feed.url, categoryId, [this, feed, done](Result<QString> added) {
      if (!added) {
        // Back where it was, so that a refused move loses no subscription.
        const ErrorInfo& why = added.error();
        return subscribe(feed.url, feed.categoryId,
                         [done, why](Result<QString>) { done(Result<QString>::failure(why)); });
      }
      const QString& id = added.value();
      // The server fetches the feed again now. It would pass over every
      // article it already stored (their content is unchanged), so it is told
      // to look at them again: then it puts them back under the new
      // subscription, with the same ids.
      client_.call({{QStringLiteral("op"), QStringLiteral("updateFeed")},
                    {QStringLiteral("feed_id"), id.toLongLong()},
                    {QStringLiteral("force_rehash"), true}},
                   [done, id](Result<QJsonValue>) { done(id); });
    });
  });
}

void TtrssBackend::refreshFeed(const QString& feedId, StatusDone done) {
  client_.call({{QStringLiteral("op"), QStringLiteral("updateFeed")}, {QStringLiteral("feed_id"), feedId.toLongLong()}},
               [done = std::move(done)](Result<QJsonValue> answer) {
                 done(answer ? Status::success() : Status::failure(answer.error()));
               });
}

}  // namespace tidewell
