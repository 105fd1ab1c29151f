/*
 * Speaks the Tiny Tiny RSS JSON API for a sync through TtrssClient: reading the category and feed
 * tree, new articles past an id cursor, articles by id and the server's read and starred states,
 * sending state changes, and changing subscriptions. Paged getHeadlines lists go through Pager,
 * which reads several pages at once and reads a list again in another order when a pass met an
 * article twice; several lists at once go through Jobs. Every operation is asynchronous and
 * reports through its done callback; continuations carry their state in shared_ptrs so it lives
 * until the last answer. Long id lists go out in chunks of kIdsPerCall, one call after the other.
 */
#include "sync/TtrssBackend.h"

#include "sync/SyncError.h"
#include "sync/SyncTexts.h"
#include "sync/TtrssJson.h"

#include <QJsonArray>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>

namespace tidewell {

namespace {

// The orders a getHeadlines list may be read in again: each breaks the ties
// of the others differently ("" is the server's own).
const QStringList kOrders = {QString(), QStringLiteral("date_reverse"), QStringLiteral("feed_dates"),
                             QStringLiteral("title")};

// A day less a margin: the "Recently read" feed covers the last 24 hours.
constexpr qint64 kRecentlyReadSeconds = qint64(23) * 3600;

// Ids per getArticle or updateArticle call: the server splits its own list.
constexpr size_t kIdsPerCall = 200;

// The feed id goes out as a number; content and attachments are asked for only when the articles
// are to be stored.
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

// Takes at most count ids starting at from, cut off at the end: 450 ids, from 400 and count 200
// give the 50 ids 400 to 449.
QString joined(const std::vector<QString>& ids, size_t from, size_t count) {
  QStringList part;
  for (size_t i = from; i < ids.size() && i < from + count; ++i) part << ids[i];
  return part.join(QLatin1Char(','));
}

// The new cursor is the highest numeric article id met, never below the old one: cursor "120" with
// articles 118 and 125 gives "125". Headlines TtrssJson::article rejects are skipped and do not
// move the cursor.
ArticleBatch batchOf(const TtrssBackend::Headlines& headlines, QString cursor) {
  ArticleBatch batch;
  qint64 highest = cursor.toLongLong();
  for (const QJsonObject& headline : headlines) {
    std::optional<RemoteArticle> article = TtrssJson::article(headline);
    if (!article) continue;
    highest = std::max(highest, article->id.toLongLong());
    batch.articles.push_back(std::move(*article));
  }
  // When no positive id turns up, for instance on an empty list, the given cursor is kept as it
  // came.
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

// Two calls in a row, categories and then feeds; the tree is shared with the second callback, and
// the first failure or malformed answer ends the whole fetch.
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
                                  // Ids that are not numbers parse as 0, so they are dropped along
                                  // with the non-positive ones.
                                  if (feed && feed->id.toLongLong() > 0) tree->feeds.push_back(std::move(*feed));
                                }
                                done(std::move(*tree));
                              });
               });
}

namespace {

// One list read page by page: up to width pages at a time, each asked for
// with its own skip, until a page comes back short; then, when the list met an
// article twice, the whole list again in another order (see TtrssBackend).
class Pager : public std::enable_shared_from_this<Pager> {
 public:
  using Headlines = TtrssBackend::Headlines;
  using Stop = std::function<bool(const Headlines&)>;

  // width_ reads stop_, which is declared above it and so is already set. The order list starts
  // with the caller's: "date_reverse" gives date_reverse, "", feed_dates, title; no order_by gives
  // "", date_reverse, feed_dates, title.
  Pager(TtrssClient& client, QJsonObject request, TtrssBackend::Done<Headlines> done, Stop stop, ErrorInfo badAnswer)
      : client_(client),
        request_(std::move(request)),
        done_(std::move(done)),
        stop_(std::move(stop)),
        badAnswer_(std::move(badAnswer)),
        // A list that may stop early is read one page at a time.
        width_(stop_ ? 1 : kParallelPages) {
    // The caller's order first, then the others.
    orders_ << request_.value(QLatin1String("order_by")).toString();
    for (const QString& order : kOrders) {
      if (!orders_.contains(order)) orders_ << order;
    }
  }

  void start() { launch(); }

 private:
  // Pages asked for at once: the server answers each with its own worker.
  static constexpr int kParallelPages = 3;

  // Keeps width_ pages in flight, each at the next skip, until a short page has marked the end of
  // the list.
  void launch() {
    while (!ended_ && inFlight_ < width_) {
      QJsonObject call = request_;
      call.insert(QStringLiteral("limit"), TtrssBackend::kPageSize);
      call.insert(QStringLiteral("skip"), nextSkip_);
      const QString order = orders_.value(pass_);
      // An empty order means the server's own, so the key is removed rather than sent empty.
      if (order.isEmpty()) {
        call.remove(QStringLiteral("order_by"));
      } else {
        call.insert(QStringLiteral("order_by"), order);
      }
      const int skip = nextSkip_;
      nextSkip_ += TtrssBackend::kPageSize;
      ++inFlight_;
      // The shared_ptr keeps the Pager alive while any call is pending; the pass number lets
      // answers from an abandoned pass be recognized.
      client_.call(call, [self = shared_from_this(), skip, pass = pass_](Result<QJsonValue> answer) {
        self->answered(pass, skip, std::move(answer));
      });
    }
  }

  void answered(int pass, int skip, Result<QJsonValue> answer) {
    --inFlight_;
    // inFlight_ is lowered first so the count stays right even for answers that are ignored.
    if (finished_ || pass != pass_) return;
    if (!answer) return finish(Result<Headlines>::failure(answer.error()));
    if (!answer.value().isArray()) return finish(Result<Headlines>::failure(badAnswer_));
    const QJsonArray rows = answer.value().toArray();
    // Pages are kept by skip, so merge walks them in list order whatever order the answers arrived
    // in.
    Headlines& page = pages_[skip];
    for (const QJsonValue value : rows) {
      const QJsonObject headline = value.toObject();
      // Rows with a missing or negative id stay out of the page but still count in passRows_.
      if (TtrssJson::integer(headline.value(QLatin1String("id")), -1) >= 0) page.push_back(headline);
    }
    passRows_ += static_cast<int>(rows.size());
    // A page shorter than kPageSize is the list's last; pages asked for past it are still awaited.
    if (rows.size() < TtrssBackend::kPageSize) ended_ = true;
    // A stop test runs only with a width of 1, so the pages so far are all in order and nothing is
    // pending.
    if (stop_ && stop_(page)) {
      merge();
      return finish(std::move(all_));
    }
    if (!ended_) return launch();
    // With several pages in flight, later skips may still be on their way after the short page
    // arrived.
    if (inFlight_ > 0) return;
    merge();
    // A pass that met an article twice has left another out: its order gave
    // ties different places on different pages.
    if (seenInPass_ < passRows_ && pass_ + 1 < orders_.size()) {
      ++pass_;
      // all_ and seen_ are kept, so a further pass only adds the articles earlier passes missed.
      pages_.clear();
      passRows_ = 0;
      nextSkip_ = 0;
      ended_ = false;
      return launch();
    }
    // Also reached when every order has been tried, whatever duplicates remain.
    finish(std::move(all_));
  }

  // This pass's pages, in their order, into the list; each article once
  // (seenInPass_: how many the list holds, after every pass so far).
  void merge() {
    for (const auto& [skip, page] : pages_) {
      for (const QJsonObject& headline : page) {
        const qint64 id = TtrssJson::integer(headline.value(QLatin1String("id")), -1);
        if (!seen_.contains(id)) {
          seen_.insert(id);
          all_.push_back(headline);
        }
      }
    }
    // Counts distinct ids over all passes so far, not only this one.
    seenInPass_ = static_cast<int>(seen_.size());
  }

  void finish(Result<Headlines> result) {
    // Set before done_ runs, so any answer still arriving afterwards is dropped.
    finished_ = true;
    done_(std::move(result));
  }

  // Refers to the backend's own client; every page call goes through it.
  TtrssClient& client_;
  QJsonObject request_;
  TtrssBackend::Done<Headlines> done_;
  Stop stop_;
  ErrorInfo badAnswer_;
  int width_;
  QStringList orders_;
  // Index into orders_ of the order being read; each new pass raises it.
  int pass_ = 0;
  int nextSkip_ = 0;
  int inFlight_ = 0;
  // Rows the server returned in this pass, duplicates and dropped rows included.
  int passRows_ = 0;
  int seenInPass_ = 0;
  bool ended_ = false;
  bool finished_ = false;
  // The current pass's pages by skip, cleared when a new pass begins.
  std::map<int, Headlines> pages_;
  Headlines all_;
  // Ids already in all_, over every pass.
  QSet<qint64> seen_;
};

}  // namespace

void TtrssBackend::pageHeadlines(const QJsonObject& request, Done<Headlines> done,
                                 std::function<bool(const Headlines& page)> stop) {
  // After start, the Pager is held only by the callbacks of its pending calls.
  std::make_shared<Pager>(client_, request, std::move(done), std::move(stop), badAnswer(QStringLiteral("getHeadlines")))
      ->start();
}

void TtrssBackend::fetchNewArticles(const QString& cursor, Done<ArticleBatch> done) {
  // -4: every article of every feed. Oldest first, so that articles stored
  // while the pages are read come after them instead of moving them.
  QJsonObject request = headlinesRequest(QStringLiteral("-4"), QStringLiteral("all_articles"), true);
  // A cursor that is not a number is sent as 0.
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
    // An empty cursor makes the batch's cursor the highest article id of the feed.
    done(batchOf(headlines.value(), QString()));
  });
}

void TtrssBackend::fetchArticles(const std::vector<QString>& ids, Done<ArticleBatch> done) {
  if (ids.empty()) {
    // Deferred, so done always runs after this call has returned, as on the network path.
    QTimer::singleShot(0, this, [done = std::move(done)] { done(ArticleBatch{}); });
    return;
  }
  // Chunks go out one after another: 450 ids make calls of 200, 200 and 50, then from reaches 600
  // and done gets the batch.
  auto batch = std::make_shared<ArticleBatch>();
  auto next = std::make_shared<std::function<void(size_t)>>();
  std::weak_ptr<std::function<void(size_t)>> weakNext = next;
  *next = [this, ids, batch, weakNext, done = std::move(done)](size_t from) {
    if (from >= ids.size()) return done(std::move(*batch));
    // The locked pointer, captured by the pending call, is what keeps the chain alive between
    // answers; holding only a weak reference inside itself avoids the function owning itself.
    std::shared_ptr<std::function<void(size_t)>> self = weakNext.lock();
    client_.call({{QStringLiteral("op"), QStringLiteral("getArticle")},
                  {QStringLiteral("article_id"), joined(ids, from, kIdsPerCall)}},
                 [this, batch, self, from, done](Result<QJsonValue> answer) {
                   // The first failing chunk ends the chain; the articles gathered so far are not
                   // reported.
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

namespace {

// Runs count jobs, up to width at once: done follows the last one, or the
// first failure (the jobs still running are then ignored).
class Jobs : public std::enable_shared_from_this<Jobs> {
 public:
  using Job = std::function<void(size_t index, std::function<void(Status)> finished)>;

  Jobs(size_t count, size_t width, Job job, std::function<void(Status)> done)
      : count_(count), width_(width), job_(std::move(job)), done_(std::move(done)) {}

  void start() {
    // With no jobs, success is reported at once, before start returns.
    if (count_ == 0) return finish(Status::success());
    while (next_ < count_ && running_ < width_) launch();
  }

 private:
  void launch() {
    const size_t index = next_++;
    ++running_;
    // Each job must call finished exactly once for running_ to stay right.
    job_(index, [self = shared_from_this()](Status finished) {
      --self->running_;
      // After a failure was reported, later completions only lower the count.
      if (self->over_) return;
      if (!finished) return self->finish(finished);
      // Example: 5 jobs at width 3 start jobs 0 to 2; the first two to finish start jobs 3 and 4,
      // and success follows when running_ falls to 0 with next_ at 5.
      if (self->next_ < self->count_) return self->launch();
      if (self->running_ == 0) self->finish(Status::success());
    });
  }

  void finish(Status status) {
    over_ = true;
    done_(std::move(status));
  }

  size_t count_;
  size_t width_;
  Job job_;
  std::function<void(Status)> done_;
  size_t next_ = 0;
  size_t running_ = 0;
  bool over_ = false;
};

// Lists read at once while the states are compared (the server answers each
// with its own worker).
constexpr size_t kParallelLists = 3;

}  // namespace

// Works in two stages: the starred list and, unless the comparison is full, the Recently read list
// in parallel, then the unread lists of the feeds whose counts do not add up. Run holds the query,
// the results and the unread flags as learned so far, shared by every callback.
void TtrssBackend::fetchStates(const StateQuery& query, Done<RemoteStates> done) {
  struct Run {
    StateQuery query;
    Done<RemoteStates> done;
    RemoteStates states;
    QHash<QString, bool> unread;  // the base's unread flags as far as known now
    QSet<QString> unknown;
    std::vector<QString> feedsToRead;
    bool full = false;
  };
  auto run = std::make_shared<Run>();
  run->query = query;
  run->done = std::move(done);
  // Full when asked, when never synced, or when the last sync lies over 23 hours back: a sync 30
  // hours ago cannot rely on Recently read.
  run->full = query.full || !query.lastSync.isValid() ||
              query.lastSync.secsTo(QDateTime::currentDateTimeUtc()) > kRecentlyReadSeconds;
  // Starts as the base's flags; note updates it, so readFeeds' expected counts already include
  // what Recently read showed.
  for (auto it = query.base.cbegin(); it != query.base.cend(); ++it) run->unread.insert(it.key(), it->unread);

  // A base article's state is recorded; an article the base lacks matters only when unread, and
  // goes to the unknown list.
  auto note = [run](const QString& id, bool unread) {
    if (run->query.base.contains(id)) {
      run->states.unread.insert(id, unread);
      run->unread.insert(id, unread);
    } else if (unread) {
      run->unknown.insert(id);
    }
  };

  // A feed's unread list, read whole, says every article's state in it.
  auto readFeed = [this, run, note](size_t index, std::function<void(Status)> finished) {
    const QString feedId = run->feedsToRead[index];
    pageHeadlines(headlinesRequest(feedId, QStringLiteral("unread"), false),
                  [run, note, feedId, finished = std::move(finished)](Result<Headlines> headlines) {
                    if (!headlines) return finished(Status::failure(headlines.error()));
                    QSet<QString> unread;
                    for (const QJsonObject& headline : headlines.value()) {
                      unread.insert(TtrssJson::id(headline.value(QLatin1String("id"))));
                    }
                    for (auto it = run->query.base.cbegin(); it != run->query.base.cend(); ++it) {
                      // Each non-detached base article of this feed is unread exactly when the
                      // server's unread list holds it.
                      if (it->feedId == feedId && !it->detached) note(it.key(), unread.contains(it.key()));
                    }
                    for (const QString& id : unread) {
                      // Unread articles the base does not know become unknown.
                      if (!run->query.base.contains(id)) note(id, true);
                    }
                    finished(Status::success());
                  });
  };

  // The feeds whose server count differs from what the base now leaves
  // expected (every feed in a full comparison), their lists read at once.
  auto readFeeds = [run, readFeed] {
    QHash<QString, int> expected;
    for (auto it = run->query.base.cbegin(); it != run->query.base.cend(); ++it) {
      // Counts the base's unread, non-detached articles per feed after the recent reads were
      // applied.
      if (!it->detached && run->unread.value(it.key())) ++expected[it->feedId];
    }
    for (const RemoteFeed& feed : run->query.tree.feeds) {
      // Example: the server counts 5 unread in a feed where 4 are expected, so that feed's list is
      // read; a negative count always causes a read.
      if (run->full || feed.unread < 0 || feed.unread != expected.value(feed.id)) run->feedsToRead.push_back(feed.id);
    }
    // With no feeds to read, Jobs reports success at once and the states go out as they are.
    std::make_shared<Jobs>(run->feedsToRead.size(), kParallelLists, readFeed, [run](Status read) {
      if (!read) return run->done(Result<RemoteStates>::failure(read.error()));
      run->states.unknown.assign(run->unknown.cbegin(), run->unknown.cend());
      run->done(std::move(run->states));
    })->start();
  };

  // Starred: the whole list (-1). Read: the articles read in the last day
  // (-6, "Recently read", the latest first), unless every feed's list is read.
  auto readStarred = [this, run](std::function<void(Status)> finished) {
    pageHeadlines(headlinesRequest(QStringLiteral("-1"), QStringLiteral("all_articles"), false),
                  [run, finished = std::move(finished)](Result<Headlines> starred) {
                    if (!starred) return finished(Status::failure(starred.error()));
                    QSet<QString> ids;
                    for (const QJsonObject& headline : starred.value()) {
                      ids.insert(TtrssJson::id(headline.value(QLatin1String("id"))));
                    }
                    for (auto it = run->query.base.cbegin(); it != run->query.base.cend(); ++it) {
                      // Every base article gets a starred value; starred articles outside the base
                      // are ignored.
                      run->states.starred.insert(it.key(), ids.contains(it.key()));
                    }
                    finished(Status::success());
                  });
  };
  auto readRecent = [this, run, note](std::function<void(Status)> finished) {
    pageHeadlines(
        headlinesRequest(QStringLiteral("-6"), QStringLiteral("all_articles"), false),
        [run, note, finished = std::move(finished)](Result<Headlines> recent) {
          if (!recent) return finished(Status::failure(recent.error()));
          for (const QJsonObject& headline : recent.value()) {
            const QString id = TtrssJson::id(headline.value(QLatin1String("id")));
            // Anything on Recently read is now read; articles outside the base are ignored.
            if (run->query.base.contains(id)) note(id, false);
          }
          finished(Status::success());
        },
        [run](const Headlines& page) {
          // Past the reads since the last sync once a page holds nothing the
          // base had unread.
          for (const QJsonObject& headline : page) {
            // During paging run->unread still holds the base's flags, since note runs only after
            // the list is complete.
            if (run->unread.value(TtrssJson::id(headline.value(QLatin1String("id"))), false)) return false;
          }
          return true;
        });
  };
  // Job 0 reads starred, job 1 Recently read; a full comparison runs only job 0, as every feed's
  // unread list is read afterwards.
  std::make_shared<Jobs>(
      run->full ? 1 : 2, 2,
      [readStarred, readRecent](size_t index, std::function<void(Status)> finished) {
        if (index == 0) return readStarred(std::move(finished));
        readRecent(std::move(finished));
      },
      [run, readFeeds](Status read) {
        if (!read) return run->done(Result<RemoteStates>::failure(read.error()));
        // The feeds are chosen only after both lists are in, so their expected counts include the
        // recent reads.
        readFeeds();
      })
      ->start();
}

void TtrssBackend::sendStates(const std::vector<RemoteStateChange>& changes, StatusDone done) {
  // Deferred, as in fetchArticles, so done never runs before this call returns.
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
  // Example: star A, unread B, star C give the groups (0, 1) with A and C and (2, mode of B) with
  // B.
  for (const RemoteStateChange& change : changes) {
    // Any field other than Starred goes to the unread field.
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
    // A finished group passes straight on to the next one, starting at its first id.
    if (from >= g.ids.size()) return (*weakNext.lock())(group + 1, 0);
    std::shared_ptr<std::function<void(size_t, size_t)>> self = weakNext.lock();
    client_.call({{QStringLiteral("op"), QStringLiteral("updateArticle")},
                  {QStringLiteral("article_ids"), joined(g.ids, from, kIdsPerCall)},
                  {QStringLiteral("mode"), g.mode},
                  {QStringLiteral("field"), g.field}},
                 [self, group, from, done](Result<QJsonValue> answer) {
                   // Only a failed call stops the chain; the answer's content is not inspected.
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
                 // Codes 0 and 1 count as success only when the answer also carries a feed id.
                 if ((code == 0 || code == 1) && !feedId.isEmpty()) return done(feedId);
                 // A missing or non-integer code reads as -1 and is treated as a malformed answer.
                 if (code < 0) return done(Result<QString>::failure(badAnswer(QStringLiteral("subscribeToFeed"))));
                 // 2: not a valid address, 3: a page without a feed, 4: a page
                 // with several, 5: not downloaded (with the server's message).
                 QString reason = QStringLiteral("code %1").arg(code);
                 const QString message = TtrssJson::text(status.value(QLatin1String("message")));
                 // Example: code 3 with the message "x" gives the reason "code 3, x".
                 if (!message.isEmpty()) reason += QStringLiteral(", ") + message;
                 done(Result<QString>::failure({static_cast<int>(SyncError::Refused), client_.endpoint().server,
                                                sync_text::subscribeFailed(url, reason)}));
               });
}

void TtrssBackend::unsubscribe(const QString& feedId, StatusDone done) {
  client_.call(
      {{QStringLiteral("op"), QStringLiteral("unsubscribeFeed")}, {QStringLiteral("feed_id"), feedId.toLongLong()}},
      [done = std::move(done)](Result<QJsonValue> answer) {
        // Only the call's failure matters; the answer's content is not looked at.
        done(answer ? Status::success() : Status::failure(answer.error()));
      });
}

// Unsubscribes, then subscribes the same address under the new category; done gets the new feed
// id.
void TtrssBackend::moveFeed(const RemoteFeed& feed, const QString& categoryId, Done<QString> done) {
  unsubscribe(feed.id, [this, feed, categoryId, done = std::move(done)](Status gone) {
    if (!gone) return done(Result<QString>::failure(gone.error()));
    subscribe(feed.url, categoryId, [this, feed, done](Result<QString> added) {
      if (!added) {
        // Back where it was, so that a refused move loses no subscription.
        const ErrorInfo& why = added.error();
        // The restoring subscription's own result is ignored; the caller sees the original
        // refusal.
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
  // Asks the server to fetch the feed now; only a failed call is reported as failure.
  client_.call({{QStringLiteral("op"), QStringLiteral("updateFeed")}, {QStringLiteral("feed_id"), feedId.toLongLong()}},
               [done = std::move(done)](Result<QJsonValue> answer) {
                 done(answer ? Status::success() : Status::failure(answer.error()));
               });
}

}  // namespace tidewell
