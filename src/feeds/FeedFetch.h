#pragma once

#include "feeds/FeedCheckResult.h"
#include "feeds/FeedDownloader.h"

#include <QString>

#include <optional>

namespace tidewell {

class LogSink;
class UserMessages;

// How a finished download reaches the user in the viewer's and in the
// scheduled check's flavour.

// The scheduled check's log lines around a download.
inline constexpr const char* kLogSendingRequest = "    Sending Request to Source Server ...";
inline constexpr const char* kLogRequestSent = "    Request Sent, Waiting for Server Response ...";
inline constexpr const char* kLogNotConnected =
    "--> Error: Application failed to access Internet. Either machine is not connected to Internet or Firewall "
    "blocked application.";
inline constexpr const char* kLogServerTimeout =
    "--> Error: Server did not respond in timely manner. Application failed to fetch Feed Data!";

// Logs the scheduled flavour's line for a check whose download failed (the
// time-out line, or "--> Error: Application failed to fetch Feed Data!
// <reason>") and returns whether its answer went on to be read.
bool AcceptScheduledDownload(const FeedCheckResult& result, LogSink& log);

// The viewer flavour's message for a failed result other than a time-out
// (which asks Retry/Cancel instead): "Download Failed!" with the reason for a
// body too large, a TLS failure, a refused redirect, an error status ("Server
// answered 404 Not Found") or a connection that broke before anything
// arrived. What arrived before a break goes on to the parser. Returns
// whether the answer went on to be read.
bool AcceptViewerDownload(const FeedCheckResult& result, UserMessages& messages);

// Why a check failed, in the words of the scheduled check's log (without
// its arrow): "" for a check whose answer was read as a feed (its old error
// is forgotten), nullopt for one that says nothing about the feed (aborted,
// or a detection).
std::optional<QString> CheckFailureText(const FeedCheckResult& result);

// Writes the body to path atomically, replacing the file; failures are ignored.
void WriteDebugXml(const QString& path, const QByteArray& body);

}  // namespace tidewell
