#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tidewell {

// How one feed request is made.
struct DownloadOptions {
  QUrl url;
  // Whole-request limit (connect, headers and body), in milliseconds.
  int timeoutMs = 10000;
  // Conditional request validators remembered from the previous answer; sent
  // as If-None-Match / If-Modified-Since when not empty.
  QByteArray ifNoneMatch;
  QByteArray ifModifiedSince;
  // A body past this size stops the download with DownloadError::TooLarge.
  qint64 maxBodyBytes = qint64(64) * 1024 * 1024;
  int maxRedirects = 10;
  // Sent as "User-Agent"; empty means "Tidewell/<version>".
  QByteArray userAgent;
  // Off: no cookie is sent or kept (a preview's picture tells its sender
  // nothing about the reader).
  bool cookies = true;
  // On: timeoutMs counts from the last byte that arrived, not from the
  // start (a long file on a slow line is fine as long as it keeps coming).
  bool idleTimeout = false;
  // When set, the body goes here chunk by chunk instead of into the result
  // (a file too large for memory); a non-empty answer is the reason to stop,
  // and the download ends with DownloadError::Rejected.
  std::function<QString(const QByteArray& chunk)> sink;
};

enum class DownloadError {
  None,      // a complete answer arrived (any HTTP status)
  Timeout,   // no complete answer within timeoutMs
  Network,   // connection refused, reset, host not found ... (body holds what arrived)
  TooLarge,  // the body passed maxBodyBytes
  Tls,       // certificate or handshake failure; never ignored
  Redirect,  // too many redirects, a loop, or https -> http
  Aborted,   // abort() was called
  // The server answered with a status of 400 or more: a failure, not a
  // document (set by the feed check, which judges the answer).
  HttpStatus,
  // The body's receiver (DownloadOptions::sink) stopped it; errorMessage says why.
  Rejected,
};

// What one request produced. The downloader reports the HTTP status without
// judging it; a feed check counts 400 and above as a failure.
struct DownloadResult {
  DownloadError error = DownloadError::None;
  QString errorMessage;  // human-readable reason, empty when error is None
  QByteArray body;
  qint64 receivedBytes = 0;  // of the body, also those handed to a sink
  int httpStatus = 0;        // 0 when no HTTP answer arrived
  QString httpReason;        // the status line's reason ("Not Found"), as sent
  QString charset;           // from the Content-Type header, lower-case, "" when absent
  QByteArray etag;           // ETag header as sent
  QByteArray lastModified;   // Last-Modified header as sent
  QByteArray retryAfter;     // Retry-After header as sent (429 and 503 answers carry it)
  QUrl finalUrl;             // after redirects

  bool completed() const { return error == DownloadError::None; }
  bool notModified() const { return completed() && httpStatus == 304; }
};

// One asynchronous HTTP GET of a feed on Qt Network, with the request headers
// every feed download sends ("Cache-Control: no-cache", "User-Agent"),
// redirects limited and never downgraded from https to http, the system's
// proxy settings, Qt's own gzip/deflate handling, a body cap and a time-out
// of its own (QNetworkReply reports its transfer time-out like an abort, so
// the two are told apart here by a flag).
//
// start() returns at once and finished() fires exactly once per start(), from
// the event loop. A finished() slot that is done with the downloader releases
// it with deleteLater(), never delete.
class FeedDownloader : public QObject {
  Q_OBJECT

 public:
  // manager may be shared between downloaders (it must outlive them); when
  // null, the downloader owns one of its own.
  explicit FeedDownloader(QNetworkAccessManager* manager = nullptr, QObject* parent = nullptr);
  ~FeedDownloader() override;

  // Starts a request; a running one is aborted first (without finished()).
  void start(const DownloadOptions& options);
  // Cancels the running request; finished() fires with DownloadError::Aborted.
  void abort();
  bool isRunning() const { return reply_ != nullptr; }
  const DownloadResult& result() const { return result_; }

 signals:
  // Bytes of the body so far and the announced total (-1 when not announced).
  void progress(qint64 received, qint64 total);
  void finished(const tidewell::DownloadResult& result);

 private:
  void onReadyRead();
  void onFinished();
  void onTimeout();
  void fail(DownloadError error, const QString& message);
  void complete();
  void release();

  QNetworkAccessManager* manager_;
  bool ownsManager_ = false;
  QNetworkReply* reply_ = nullptr;
  QTimer timer_;
  DownloadOptions options_;
  DownloadResult result_;
  bool timedOut_ = false;
  bool failing_ = false;
};

// The reason texts DownloadResult::errorMessage uses, also for tests.
QString downloadErrorText(DownloadError error);

// How long a Retry-After value asks to wait, in milliseconds from now: a
// number of seconds or an HTTP date; -1 when it says neither.
qint64 retryAfterMs(const QByteArray& value, const QDateTime& now);

// "Server answered 404 Not Found": an error status as the user reads it.
QString httpStatusText(int status, const QString& reason);

}  // namespace tidewell

Q_DECLARE_METATYPE(tidewell::DownloadResult)
