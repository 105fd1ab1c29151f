/*
 * Runs one change of an account's subscriptions on its server. Each public method loads the mirror
 * through prepare, then chains signIn, the server call and any follow-up steps as nested
 * callbacks. Every path that still finds the object alive ends in done, which clears running_,
 * signs out and emits finished. Failures found before any server call go through a zero-delay
 * timer, so finished always arrives after the method has returned. The shared alive_ flag,
 * captured by every callback, lets answers that arrive after destruction return without touching
 * the object.
 */
#include "sync/AccountActions.h"

#include "sync/SyncError.h"
#include "sync/SyncFiles.h"
#include "sync/SyncTexts.h"

#include <QTimer>

namespace tidewell {

AccountActions::AccountActions(AppPaths paths, QString accountId, SyncBackend& backend, QObject* parent)
    : QObject(parent), paths_(paths), accountId_(accountId), backend_(backend), mirror_(paths, accountId, {}) {}

// Aborts only a change still in flight. Setting the shared flag then stops any callbacks still
// queued.
AccountActions::~AccountActions() {
  if (running_) backend_.abort();
  *alive_ = false;
}

void AccountActions::done(const ErrorInfo& error, const QString& remoteFeedId) {
  running_ = false;
  // Signing out is a courtesy: its answer changes nothing.
  backend_.signOut([](Status) {});
  emit finished(error, remoteFeedId);
}

bool AccountActions::prepare() {
  running_ = true;
  // mirror_ was constructed with an empty retention policy. Only the account record and the sync
  // state are loaded here.
  if (Status loaded = mirror_.load(); !loaded) {
    const ErrorInfo& error = loaded.error();
    QTimer::singleShot(0, this, [this, error] { done(error); });
    return false;
  }
  return true;
}

// An empty title yields an empty id, meaning no category, and succeeds. An unknown title finishes
// the operation through the timer and returns false, so the caller must stop.
bool AccountActions::categoryId(const QString& title, QString* id) {
  if (title.isEmpty()) {
    id->clear();
    return true;
  }
  if (const AccountCategory* category = mirror_.account().categoryByTitle(title)) {
    *id = category->remoteId;
    return true;
  }
  const ErrorInfo error{static_cast<int>(SyncError::NoAccount), mirror_.account().name,
                        sync_text::noCategory(mirror_.account().name, title)};
  QTimer::singleShot(0, this, [this, error] { done(error); });
  return false;
}

void AccountActions::subscribe(const QString& url, const QString& category) {
  QString target;
  if (!prepare() || !categoryId(category, &target)) return;
  // alive is copied by value into each nested callback, so the flag outlives this object.
  backend_.signIn([this, url, target, alive = alive_](Status signedIn) {
    if (!*alive) return;
    if (!signedIn) return done(signedIn.error());
    backend_.subscribe(url, target, [this, alive](Result<QString> feed) {
      if (!*alive) return;
      if (!feed) return done(feed.error());
      const QString& id = feed.value();
      // The server fetches it now, so that the next sync finds its articles.
      backend_.refreshFeed(id, [this, id, alive](Status) {
        if (*alive) done({}, id);
      });
    });
  });
}

void AccountActions::unsubscribe(const QString& feedId) {
  if (!prepare()) return;
  const AccountFeed* feed = mirror_.account().feed(feedId);
  if (feed == nullptr) {
    const ErrorInfo error{
        static_cast<int>(SyncError::NoAccount), {}, sync_text::fileUnreadable(SyncFiles::accountsFile(paths_), feedId)};
    QTimer::singleShot(0, this, [this, error] { done(error); });
    return;
  }
  // Copied because feed points into the mirror's account copy, which later mirror calls can
  // replace while the callbacks are pending.
  const QString remoteId = feed->remoteId;
  backend_.signIn([this, feedId, remoteId, alive = alive_](Status signedIn) {
    if (!*alive) return;
    if (!signedIn) return done(signedIn.error());
    backend_.unsubscribe(remoteId, [this, feedId, remoteId, alive](Status gone) {
      if (!*alive) return;
      if (!gone) return done(gone.error());
      // The local feed is removed only after the server has confirmed. A local failure is still
      // reported together with the remote id.
      Status removed = mirror_.removeFeed(feedId);
      done(removed ? ErrorInfo{} : removed.error(), remoteId);
    });
  });
}

void AccountActions::move(const QString& feedId, const QString& category) {
  QString target;
  if (!prepare() || !categoryId(category, &target)) return;
  const AccountFeed* feed = mirror_.account().feed(feedId);
  if (feed == nullptr) {
    const ErrorInfo error{
        static_cast<int>(SyncError::NoAccount), {}, sync_text::fileUnreadable(SyncFiles::accountsFile(paths_), feedId)};
    QTimer::singleShot(0, this, [this, error] { done(error); });
    return;
  }
  const RemoteFeed remote{feed->remoteId, feed->title, feed->url, feed->categoryId, -1};
  backend_.signIn([this, feedId, remote, target, alive = alive_](Status signedIn) {
    if (!*alive) return;
    if (!signedIn) return done(signedIn.error());
    backend_.moveFeed(remote, target, [this, feedId, target, alive](Result<QString> moved) {
      if (!*alive) return;
      if (!moved) return done(moved.error());
      const QString& id = moved.value();
      // moved.value() is the feed's new remote id. The local record takes it and the target
      // category before the feed's articles are fetched again.
      if (Status renumbered = mirror_.renumberFeed(feedId, id, target); !renumbered)
        return done(renumbered.error(), id);
      // Subscribed again, the server holds the articles it still has as
      // unread: which they are, and their read marks go back to it.
      backend_.fetchFeedArticles(id, [this, feedId, id, alive](Result<ArticleBatch> kept) {
        if (!*alive) return;
        if (!kept) return done(kept.error(), id);
        // The marks are built from the local state, and that state is saved before they are sent.
        // A failed send still leaves the reattached state on disk.
        const std::vector<RemoteStateChange> marks = mirror_.reattach(feedId, kept.value().articles);
        if (Status saved = mirror_.saveState(); !saved) return done(saved.error(), id);
        backend_.sendStates(marks, [this, id, alive](Status sent) {
          if (*alive) done(sent ? ErrorInfo{} : sent.error(), id);
        });
      });
    });
  });
}

}  // namespace tidewell
