/*
 * Runs a Python helper script that starts, stops and administers a local Tiny Tiny RSS server, and
 * reads the state the script leaves in the folder's server.json. Every admin call goes through
 * run, which blocks in a local event loop until the process ends and, on failure, keeps the
 * command and its stderr in error_. readState loads that JSON into state_, which url, feedUrl and
 * writeFeed read. attachShared or start must succeed first, since the other calls use folder_ and
 * state_. owned_ marks a server this object started itself.
 */
#include "support/TtrssTestServer.h"

#include "support/TempHome.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSaveFile>
#include <QUuid>

namespace tidewell::test {

TtrssTestServer::~TtrssTestServer() {
  // Only a server this object started with start is stopped here; one joined through attachShared
  // stays up for the other tests.
  if (owned_) stop();
}

bool TtrssTestServer::run(const QStringList& arguments, QString* out) {
  QProcess process;
  QEventLoop loop;
  // Both finished and errorOccurred end the loop, so a script that cannot even be launched does
  // not leave exec waiting.
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  process.start(QStringLiteral("/usr/bin/python3"),
                QStringList{TempHome::sourceDir() + QStringLiteral("/scripts/ttrss-server")} + arguments);
  loop.exec();
  // errorOccurred may quit the loop while the process is still alive; waiting here makes the exit
  // status and output final before they are read.
  if (process.state() != QProcess::NotRunning) process.waitForFinished(-1);
  if (out != nullptr) *out = QString::fromUtf8(process.readAllStandardOutput());
  // A crash counts as failure as well as any nonzero exit code.
  const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  // error_ is only written on failure and never cleared, so it holds the most recent failed
  // command.
  if (!ok)
    error_ =
        arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") + QString::fromUtf8(process.readAllStandardError());
  return ok;
}

bool TtrssTestServer::readState() {
  QFile file(QDir(folder_).filePath(QStringLiteral("server.json")));
  if (!file.open(QIODevice::ReadOnly)) {
    error_ = QStringLiteral("no server runs for ") + folder_;
    return false;
  }
  state_ = QJsonDocument::fromJson(file.readAll()).object();
  // Invalid JSON yields an empty object, so url() is empty and this returns false without touching
  // error_.
  return !url().isEmpty();
}

bool TtrssTestServer::attachShared() {
  // The fixture's folder (tests/sync/CMakeLists.txt) lies beside the programs' bin/.
  folder_ = qEnvironmentVariable("TIDEWELL_TTRSS_DIR", TempHome::binDir() + QStringLiteral("/../ttrss-server"));
  if (!readState()) {
    error_ += QStringLiteral(" (ctest starts it: ctest -R ttrss_server_start, or the whole sync group)");
    return false;
  }
  return true;
}

bool TtrssTestServer::start(const QString& folder) {
  folder_ = folder;
  // owned_ follows the script's success, so after a failed start the destructor runs no stop.
  owned_ = run({QStringLiteral("start"), folder_});
  return owned_ && readState();
}

bool TtrssTestServer::stop() {
  // Cleared before the script runs, so the destructor never stops the server a second time, even
  // when this stop fails.
  owned_ = false;
  return run({QStringLiteral("stop"), folder_});
}

QString TtrssTestServer::url() const { return state_.value(QLatin1String("url")).toString(); }

QString TtrssTestServer::feedUrl(const QString& name) const {
  return state_.value(QLatin1String("feed_base")).toString() + name;
}

bool TtrssTestServer::writeFeed(const QString& name, const QByteArray& body) const {
  QSaveFile file(QDir(state_.value(QLatin1String("feeds_dir")).toString()).filePath(name));
  // A short write is refused; the QSaveFile is then never committed, so any earlier feed of that
  // name stays as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size()) return false;
  // Group and others get read permission before the commit, so processes other than this user's
  // can read the feed.
  file.setPermissions(file.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup);
  return file.commit();
}

QString TtrssTestServer::addUser(bool apiAccess) {
  // "u" plus the first 12 hex digits of a random 128-bit UUID gives a 13-character login that
  // differs on each call, so tests sharing one server do not collide.
  const QString login = QStringLiteral("u") + QUuid::createUuid().toString(QUuid::Id128).left(12);
  QStringList arguments{QStringLiteral("adduser"), folder_, login, passwordOf(login)};
  if (!apiAccess) arguments << QStringLiteral("--no-api");
  // An empty login means failure; error_ says why.
  return run(arguments) ? login : QString();
}

bool TtrssTestServer::setApiAccess(const QString& login, bool on) {
  return run({QStringLiteral("api"), folder_, login, on ? QStringLiteral("on") : QStringLiteral("off")});
}

bool TtrssTestServer::expireSessions(const QString& login) {
  return run({QStringLiteral("expire-sessions"), folder_, login});
}

QString TtrssTestServer::sql(const QString& statement) {
  QString out;
  // An empty string comes back both on failure and for a statement with no rows; only error()
  // tells these apart.
  return run({QStringLiteral("sql"), folder_, statement}, &out) ? out : QString();
}

}  // namespace tidewell::test
