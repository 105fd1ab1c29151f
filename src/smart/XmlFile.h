#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

namespace tidewell {

// The small XML files beside feeds.fdb (smart feeds, rules): read whole, and
// written whole and atomically, so a crash leaves the old file or the new one.
class XmlFile {
 public:
  enum class Load { Missing, Loaded, Damaged };

  // The document's text lives in buffer, which must outlive it.
  static Load load(const QString& path, pugi::xml_document& document, QByteArray& buffer);
  static Status save(const pugi::xml_document& document, const QString& path, const QString& source);
};

}  // namespace tidewell
