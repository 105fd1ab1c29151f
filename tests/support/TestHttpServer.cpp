/*
 * Implements the test HTTP server. Connections are accepted up to the limit, and each socket's
 * bytes are buffered until the headers and any Content-Length body have arrived. The request is
 * then recorded and routed, and the Response's fault fields decide whether and how bytes are
 * written. Held answers wait in held_ until release(); released_ then lets later requests for that
 * path pass straight through. Sockets are parented to the server, so the destructor can find and
 * abort any still open.
 */
#include "support/TestHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace tidewell::test {

namespace {

// Any status not listed still gets a phrase, the literal "Status".
QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

TestHttpServer::TestHttpServer(QObject* parent) : QObject(parent) {
  connect(&server_, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
  // Port 0 lets the system pick a free port; port() reads it back.
  server_.listen(QHostAddress::LocalHost, 0);
}

TestHttpServer::~TestHttpServer() {
  server_.close();
  // Open sockets are children of this object, so aborting them here drops every connection without
  // a graceful close.
  for (QTcpSocket* socket : findChildren<QTcpSocket*>()) socket->abort();
}

void TestHttpServer::route(const QString& path, Response response) { routes_.insert(path, std::move(response)); }

quint16 TestHttpServer::port() const { return server_.serverPort(); }

QUrl TestHttpServer::url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void TestHttpServer::release(const QString& path) {
  // Sent from the event loop, so a handler may release another route while
  // its own request is being answered.
  QTimer::singleShot(0, this, [this, path] {
    released_.insert(path);
    std::vector<Held> keep;
    std::vector<Held> due;
    // Splits held_ into entries for this path, which are sent, and the rest, which stay held.
    for (Held& h : held_) (h.path == path ? due : keep).push_back(std::move(h));
    held_ = std::move(keep);
    for (Held& h : due) {
      h.response.held = false;
      // The QPointer is null when the client has already gone, and such an answer is dropped.
      if (h.socket) send(h.socket, h.response);
    }
  });
}

int TestHttpServer::heldCount(const QString& path) const {
  return static_cast<int>(std::count_if(held_.begin(), held_.end(), [&](const Held& h) { return h.path == path; }));
}

int TestHttpServer::hits(const QString& path) const {
  int count = 0;
  for (const Request& request : requests_) {
    // The query is stripped, so "/feed.xml?x=1" counts as a hit on "/feed.xml".
    if (QString::fromUtf8(request.path).section(QLatin1Char('?'), 0, 0) == path) ++count;
  }
  return count;
}

QUrl TestHttpServer::refusingUrl(const QString& path) {
  // Bind a port, then free it: nothing listens there a moment later.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

void TestHttpServer::onNewConnection() {
  // A limit of 0 or less takes every pending connection; otherwise extra ones stay pending in
  // server_ until a disconnect reschedules this.
  while (mostConnections_ <= 0 || openConnections_ < mostConnections_) {
    QTcpSocket* socket = server_.nextPendingConnection();
    if (socket == nullptr) break;
    socket->setParent(this);
    // Greeted sockets never count toward openConnections_ and are deleted once the client
    // disconnects.
    if (!greeting_.isEmpty()) {
      socket->write(greeting_);
      socket->disconnectFromHost();
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      continue;
    }
    ++openConnections_;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      pending_.remove(socket);
      socket->deleteLater();
      --openConnections_;
      // A connection waiting for its turn is served now.
      if (server_.hasPendingConnections()) QTimer::singleShot(0, this, &TestHttpServer::onNewConnection);
    });
  }
}

void TestHttpServer::onReadyRead(QTcpSocket* socket) {
  // The buffer for each socket accumulates across readyRead calls until the blank line ending the
  // headers arrives.
  QByteArray& buffer = pending_[socket];
  buffer.append(socket->readAll());
  const qsizetype end = buffer.indexOf("\r\n\r\n");
  if (end < 0) return;
  Request request;
  // Lines are split on LF and trimmed, which removes the CR; "GET /a?b HTTP/1.1" gives method GET
  // and path "/a?b".
  const QList<QByteArray> lines = buffer.left(end).split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  request.method = first.value(0);
  request.path = first.value(1);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    // Names are lower-cased, and a repeated header keeps its last value.
    if (colon > 0) request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
  }
  // A body announced by its length is read whole before the answer.
  const qsizetype length = request.header("content-length").toLongLong();
  // With the headers ending at offset 100 and a length of 10, the request is answered only once
  // 114 bytes are buffered.
  if (buffer.size() < end + 4 + length) return;
  request.body = buffer.mid(end + 4, length);
  buffer.clear();
  // Later bytes on this socket are ignored: each connection carries one request.
  disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
  requests_.push_back(request);
  answer(socket, request);
}

void TestHttpServer::answer(QTcpSocket* socket, const Request& request) {
  const QString path = QString::fromUtf8(request.path).section(QLatin1Char('?'), 0, 0);
  Response response;
  // Lookup order is the exact path, then "*", then the built-in 404 page.
  if (routes_.contains(path)) {
    response = routes_.value(path);
  } else if (routes_.contains(QStringLiteral("*"))) {
    response = routes_.value(QStringLiteral("*"));
  } else {
    response.status = 404;
    response.contentType = "text/html";
    response.body =
        "<!DOCTYPE html><html><head><meta charset=utf-8><title>404 Not Found</title></head>"
        "<body><h1>Not Found</h1><p>The requested URL was not found.<br></body></html>";
  }
  // The handler's result replaces the whole route response, fault fields included.
  if (response.handler) response = response.handler(request);
  if (response.stall) return;
  // Holding is keyed by the path without its query, like the routes.
  if (response.held && !released_.contains(path)) {
    held_.push_back({path, QPointer<QTcpSocket>(socket), response});
    emit requestHeld(path);
    return;
  }
  if (response.delayMs > 0) {
    // The socket may be deleted before the timer fires, so it is re-checked through the QPointer.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(response.delayMs, this, [this, guard, response] {
      if (guard) send(guard, response);
    });
    return;
  }
  send(socket, response);
}

void TestHttpServer::send(QTcpSocket* socket, const Response& response) {
  int status = response.status;
  QByteArray head;
  if (!response.redirectTo.isEmpty()) {
    // A redirect with the default status becomes 302, while an explicit status such as 301 is
    // kept.
    if (status == 200) status = 302;
    head += "Location: " + response.redirectTo + "\r\n";
  }
  QByteArray body = response.body;
  if (!response.contentType.isEmpty()) head += "Content-Type: " + response.contentType + "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  // Chunked wins over streamBytes and contentLength; otherwise streamBytes wins over
  // contentLength.
  if (response.chunked) {
    head += "Transfer-Encoding: chunked\r\n";
  } else if (response.streamBytes >= 0) {
    if (!response.unannounced) head += "Content-Length: " + QByteArray::number(response.streamBytes) + "\r\n";
  } else {
    const qint64 length = response.contentLength >= 0 ? response.contentLength : body.size();
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
  }
  head += "Connection: close\r\n\r\n";
  socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n" + head);

  if (response.streamBytes >= 0) {
    stream(socket, response.streamBytes);
    return;
  }
  QByteArray payload;
  // rawPayload replaces the encoded body, but the headers above were still computed from body.
  if (!response.rawPayload.isEmpty()) {
    payload = response.rawPayload;
  } else if (response.chunked) {
    // A chunkSize below 1 is treated as 1; a 2500-byte body at 1024 gives chunks sized 400, 400
    // and 1c4 in hex, then the zero terminator.
    const int size = std::max(1, response.chunkSize);
    for (qsizetype at = 0; at < body.size(); at += size) {
      const QByteArray chunk = body.mid(at, size);
      payload += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    }
    payload += "0\r\n\r\n";
  } else {
    payload = body;
  }
  // The byte limit counts the encoded payload, chunk framing included; the abort waits 50 ms so
  // the partial bytes leave first.
  if (response.resetAfterBytes >= 0) {
    socket->write(payload.left(response.resetAfterBytes));
    socket->flush();
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(50, this, [guard] {
      if (guard) guard->abort();
    });
    return;
  }
  if (response.stallAfterBytes >= 0) {
    // The connection is left open and nothing more is sent.
    socket->write(payload.left(response.stallAfterBytes));
    return;
  }
  socket->write(payload);
  // The socket closes once all queued bytes are written; the check after connecting covers a write
  // that already finished.
  connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
    if (socket->bytesToWrite() == 0) socket->disconnectFromHost();
  });
  if (socket->bytesToWrite() == 0) socket->disconnectFromHost();
}

void TestHttpServer::stream(QTcpSocket* socket, qint64 total) {
  // Topped up from bytesWritten, so at most a few pieces wait in the socket's
  // buffer whatever the total; a client that goes away ends the stream.
  static const QByteArray piece(64 * 1024, 'x');
  // Shared so every call of topUp, on every bytesWritten, sees the same running total.
  auto sent = std::make_shared<qint64>(0);
  const auto topUp = [socket, sent, total] {
    // At most four 64 KiB pieces are queued at once, and writing stops if the socket is no longer
    // connected.
    while (*sent < total && socket->bytesToWrite() < 4 * piece.size() &&
           socket->state() == QAbstractSocket::ConnectedState) {
      const qint64 size = std::min<qint64>(piece.size(), total - *sent);
      socket->write(piece.constData(), size);
      *sent += size;
    }
    // The connection closes only after the last byte has left the buffer.
    if (*sent >= total && socket->bytesToWrite() == 0) socket->disconnectFromHost();
  };
  connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
  topUp();
}

}  // namespace tidewell::test
