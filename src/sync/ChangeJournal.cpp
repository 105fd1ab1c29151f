/*
 * Keeps an account's pending read and star changes as tab-separated lines. append() formats a
 * batch and writes it with POSIX open, write and fsync in append mode under a QLockFile. read()
 * parses every complete line and silently skips bad ones. dropFirst() rereads the file under the
 * same lock and atomically rewrites the lines after the first count. line() writes the five fields
 * that parse() expects.
 */
#include "sync/ChangeJournal.h"

#include "sync/SyncFiles.h"
#include "sync/SyncTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace tidewell {

namespace {

// How long append() and dropFirst() wait for the journal lock before they fail with a "locked"
// error.
constexpr int kLockWaitMs = 10000;

// An unknown name gives nullopt, so parse() drops any line with another kind.
std::optional<LocalChangeKind> kindFromName(QStringView name) {
  if (name == QLatin1String("read")) return LocalChangeKind::Read;
  if (name == QLatin1String("unread")) return LocalChangeKind::Unread;
  if (name == QLatin1String("star")) return LocalChangeKind::Star;
  if (name == QLatin1String("unstar")) return LocalChangeKind::Unstar;
  return std::nullopt;
}

// The newline at the end is what lets read() tell a finished line from one cut short.
QByteArray line(const LocalChange& change) {
  return (change.at.toUTC().toString(Qt::ISODateWithMs) + QLatin1Char('\t') + change.feedId + QLatin1Char('\t') +
          QString::number(change.occurrence) + QLatin1Char('\t') + ChangeJournal::kindName(change.kind) +
          QLatin1Char('\t') + change.itemId + QLatin1Char('\n'))
      .toUtf8();
}

// One whole line; nullopt for one that is damaged or was cut short.
std::optional<LocalChange> parse(const QByteArray& bytes) {
  const QList<QByteArray> fields = bytes.split('\t');
  if (fields.size() != 5) return std::nullopt;
  LocalChange change;
  change.at = QDateTime::fromString(QString::fromUtf8(fields[0]), Qt::ISODateWithMs);
  change.feedId = QString::fromUtf8(fields[1]);
  bool ok = false;
  change.occurrence = fields[2].toInt(&ok);
  const std::optional<LocalChangeKind> kind = kindFromName(QString::fromUtf8(fields[3]));
  change.itemId = QString::fromUtf8(fields[4]);
  if (!change.at.isValid() || change.feedId.isEmpty() || !ok || change.occurrence < 0 || !kind) return std::nullopt;
  change.kind = *kind;
  return change;
}

ErrorInfo failure(const QString& path, const QString& why) { return {1, path, sync_text::fileUnwritable(path, why)}; }

ErrorInfo inUse(const QString& path) { return {1, path, sync_text::fileUnwritable(path, QStringLiteral("locked"))}; }

}  // namespace

ChangeJournal::ChangeJournal(QString path) : path_(std::move(path)) {}

QString ChangeJournal::kindName(LocalChangeKind kind) {
  switch (kind) {
    case LocalChangeKind::Read: return QStringLiteral("read");
    case LocalChangeKind::Unread: return QStringLiteral("unread");
    case LocalChangeKind::Star: return QStringLiteral("star");
    case LocalChangeKind::Unstar: return QStringLiteral("unstar");
  }
  return {};
}

Status ChangeJournal::append(const std::vector<LocalChange>& changes) {
  if (changes.empty()) return Status::success();
  if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
    return Status::failure(failure(path_, QString::fromLocal8Bit(strerror(errno))));
  }
  QLockFile lock(path_ + QStringLiteral(".lock"));
  if (!lock.tryLock(kLockWaitMs)) return Status::failure(inUse(path_));
  QByteArray bytes;
  for (const LocalChange& change : changes) bytes += line(change);
  const QByteArray name = QFile::encodeName(path_);
  // O_APPEND puts every write at the current end of the file; a missing file is created with mode
  // 0644.
  const int fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Status::failure(failure(path_, QString::fromLocal8Bit(strerror(errno))));
  // A line left without its end by an earlier crash would swallow the first
  // new one: it is ended first.
  const off_t size = ::lseek(fd, 0, SEEK_END);
  // size is the file's length before this batch. A size of 0 (a new or empty file) also triggers
  // the folder sync below.
  if (size > 0) {
    char last = '\n';
    // If the one-byte read fails, last stays '\n' and nothing is prepended.
    if (::pread(fd, &last, 1, size - 1) == 1 && last != '\n') bytes.prepend('\n');
  }
  qsizetype written = 0;
  // write() may write fewer bytes than asked. The loop carries on from where it stopped and
  // retries after EINTR.
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const QString why = QString::fromLocal8Bit(strerror(errno));
      ::close(fd);
      return Status::failure(failure(path_, why));
    }
    written += n;
  }
  // A failed fsync fails the whole append, even though the bytes may already be in the file.
  const bool synced = ::fsync(fd) == 0;
  const QString why = QString::fromLocal8Bit(strerror(errno));
  ::close(fd);
  if (!synced) return Status::failure(failure(path_, why));
  if (size == 0) {
    // A new file is only found again once its folder's entry is on the disk too.
    const QByteArray folder = QFile::encodeName(QFileInfo(path_).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or sync the folder is ignored, and the append still succeeds.
    if (dir >= 0) {
      (void)::fsync(dir);
      ::close(dir);
    }
  }
  return Status::success();
}

Result<std::vector<LocalChange>> ChangeJournal::read() const {
  QFile file(path_);
  if (!file.exists()) return std::vector<LocalChange>{};
  if (!file.open(QIODevice::ReadOnly)) {
    return Result<std::vector<LocalChange>>::failure({1, path_, sync_text::fileUnreadable(path_, file.errorString())});
  }
  const QByteArray bytes = file.readAll();
  std::vector<LocalChange> changes;
  qsizetype start = 0;
  while (start < bytes.size()) {
    const qsizetype end = bytes.indexOf('\n', start);
    // Bytes after the last newline are ignored. For example, two complete lines followed by half
    // of a third give two changes.
    if (end < 0) break;  // the last line was never finished
    if (std::optional<LocalChange> change = parse(bytes.mid(start, end - start))) changes.push_back(std::move(*change));
    start = end + 1;
  }
  return changes;
}

Status ChangeJournal::dropFirst(size_t count) {
  if (count == 0) return Status::success();
  QLockFile lock(path_ + QStringLiteral(".lock"));
  if (!lock.tryLock(kLockWaitMs)) return Status::failure(inUse(path_));
  Result<std::vector<LocalChange>> current = read();
  if (!current) return Status::failure(current.error());
  QByteArray rest;
  // count indexes the parsed changes as read() returned them, so damaged and unfinished lines also
  // vanish from the rewrite. A count at least as large as the list writes an empty file.
  for (size_t i = count; i < current.value().size(); ++i) rest += line(current.value()[i]);
  return SyncFiles::writeAtomically(path_, rest);
}

}  // namespace tidewell
