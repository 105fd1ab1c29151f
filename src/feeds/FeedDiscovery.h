#pragma once

#include "feeds/FeedCheck.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace tidewell {

// A feed found for a web page.
struct DiscoveredFeed {
  QString url;
  QString title;  // the feed's own title (may be empty)
  int type = -1;  // 0 RSS, 1 ATOM, 2 podcast
  bool operator==(const DiscoveredFeed&) const = default;
};

// Finds the feeds a web page offers: its <link rel="alternate"> elements with
// an RSS or ATOM type (resolved against the page), else the usual places on
// its site (/feed, /rss, /atom.xml, /feed.xml, /index.xml). Every candidate is
// checked in turn by the common feed check, which detects its type, and kept
// only when it is a feed the program reads. Only http and https addresses are
// followed. start() returns at once; finished() follows once, later.
class FeedDiscovery : public QObject {
  Q_OBJECT

 public:
  static const QStringList& usualPaths();

  // The alternate links of an HTML document, resolved, in document order,
  // without repeats. Pure: no network.
  static QList<QUrl> alternateLinks(const QByteArray& html, const QUrl& page);
  // Whether an answer is a web page rather than something else that failed
  // to be a feed.
  static bool looksLikeHtml(const QByteArray& body);

  FeedDiscovery(CheckQueue& queue, int timeoutMs, QObject* parent = nullptr);
  // With a queue of its own over manager.
  FeedDiscovery(QNetworkAccessManager* manager, int timeoutMs, QObject* parent = nullptr);

  // Looks for the feeds of a page whose body was already downloaded from
  // page. False (and nothing started) while a search is running.
  bool start(const QByteArray& html, const QUrl& page);
  // Stops the search: finished() follows with what was found so far.
  void abort();

 signals:
  void finished(const QList<tidewell::DiscoveredFeed>& feeds);

 private:
  void checkNext();
  void onChecked(const FeedCheckResult& result);
  void finish();

  FeedCheck check_;
  int timeoutMs_;
  QList<QUrl> candidates_;
  qsizetype next_ = 0;
  // The page's site, whose usual places follow when its links gave nothing;
  // empty once they are queued (or when the page is no web address).
  QUrl site_;
  QList<DiscoveredFeed> found_;
  bool running_ = false;
  bool aborted_ = false;
};

}  // namespace tidewell
