#pragma once

#include <QByteArray>
#include <QString>

namespace tidewell {

// The scheduled check's log lines as a download goes out (what its outcome
// says is CheckReport's).
inline constexpr const char* kLogSendingRequest = "    Sending Request to Source Server ...";
inline constexpr const char* kLogRequestSent = "    Request Sent, Waiting for Server Response ...";

// Writes the body to path atomically, replacing the file; failures are ignored.
void WriteDebugXml(const QString& path, const QByteArray& body);

}  // namespace tidewell
