/*
 * Reads and writes the small XML files as whole documents. load tells a missing file apart from
 * one that cannot be opened or parsed. It parses the bytes in place in the caller's buffer. save
 * writes the whole document with two-space indentation through QSaveFile, which commits the new
 * file in one step or leaves the old one. Save failures carry code 1 when opening fails and code 2
 * when writing or committing fails.
 */
#include "smart/XmlFile.h"

#include <QFile>
#include <QSaveFile>

#include <sstream>
#include <string>

namespace tidewell {

XmlFile::Load XmlFile::load(const QString& path, pugi::xml_document& document, QByteArray& buffer) {
  QFile file(path);
  if (!file.exists()) return Load::Missing;
  // A file that exists but cannot be opened counts as damaged, not missing.
  if (!file.open(QIODevice::ReadOnly)) return Load::Damaged;
  buffer = file.readAll();
  // load_buffer_inplace parses inside buffer and keeps pointers into it, which is why the caller
  // supplies the buffer and must keep it alive.
  const pugi::xml_parse_result parsed = document.load_buffer_inplace(buffer.data(), static_cast<size_t>(buffer.size()),
                                                                     pugi::parse_default, pugi::encoding_utf8);
  return parsed ? Load::Loaded : Load::Damaged;
}

Status XmlFile::save(const pugi::xml_document& document, const QString& path, const QString& source) {
  std::ostringstream text;
  document.save(text, "  ", pugi::format_indent, pugi::encoding_utf8);
  const std::string bytes = text.str();
  // QSaveFile writes to a temporary file; commit replaces the target only once all bytes are
  // written.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return Status::failure({1, source, file.errorString()});
  // A short write and a failed commit get the same failure, code 2.
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
      !file.commit()) {
    // The reason is read first; then cancelWriting drops the temporary file, leaving the old file
    // in place.
    const QString reason = file.errorString();
    file.cancelWriting();
    return Status::failure({2, source, reason});
  }
  return Status::success();
}

}  // namespace tidewell
