#include "feeds/FeedXml.h"

#include "feeds/FeedDecoder.h"

#include <cstring>

namespace tidewell {

namespace {

// The node after current in document order within root, or an empty node when
// the walk leaves root. A loop, not recursion: hostile documents nest deeply.
pugi::xml_node nextInDocumentOrder(pugi::xml_node current, const pugi::xml_node& root) {
  if (current.first_child()) return current.first_child();
  while (current && current != root && !current.next_sibling()) current = current.parent();
  if (!current || current == root) return {};
  return current.next_sibling();
}

// An element that begins a line of its own in a page (by local name).
bool isBlock(const char* name) {
  const char* local = FeedXml::localName(name);
  static constexpr const char* kBlocks[] = {"p",  "div", "br", "li", "ul",  "ol",    "h1",         "h2", "h3",
                                            "h4", "h5",  "h6", "tr", "pre", "table", "blockquote", "dd", "dt"};
  for (const char* block : kBlocks) {
    if (std::strcmp(local, block) == 0) return true;
  }
  return false;
}

// The nearest block element holding current below root (root when none).
// Bounded: a hostile document's depth never makes this quadratic.
pugi::xml_node blockOf(pugi::xml_node current, const pugi::xml_node& root) {
  constexpr int kMostLevels = 64;
  for (int level = 0; current && current != root && level < kMostLevels; ++level) {
    if (current.type() == pugi::node_element && isBlock(current.name())) return current;
    current = current.parent();
  }
  return root;
}

// pugixml decodes "&#0;" (and a raw NUL byte stays one) into its C strings,
// where the NUL ends the text: a guid "a&#0;1" read as "a", so items that
// differ after it got one id, and a link was cut short. Each becomes U+FFFD,
// as a browser shows it. One pass; the buffer is copied only when one is there.
QByteArray withoutNuls(QByteArray buffer) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  // A reference whose digits are all zeros: its length, else 0.
  const auto nulReference = [&](const char* at, qsizetype left) -> qsizetype {
    if (left < 4 || at[0] != '&' || at[1] != '#') return 0;
    qsizetype i = 2;
    const bool hex = at[i] == 'x' || at[i] == 'X';
    if (hex) ++i;
    const qsizetype digits = i;
    while (i < left && at[i] == '0') ++i;
    if (i == digits || i >= left || at[i] != ';') return 0;
    return i + 1;
  };
  const char* data = buffer.constData();
  const qsizetype size = buffer.size();
  // The first NUL byte, then only the ampersands before it can start an
  // earlier reference: both searches run at memory speed on large documents.
  const void* nul = std::memchr(data, '\0', static_cast<size_t>(size));
  qsizetype first = nul ? static_cast<const char*>(nul) - data : size;
  for (const char* amp = static_cast<const char*>(std::memchr(data, '&', static_cast<size_t>(first))); amp;
       amp = static_cast<const char*>(std::memchr(amp + 1, '&', static_cast<size_t>(data + first - amp - 1)))) {
    if (nulReference(amp, size - (amp - data)) > 0) {
      first = amp - data;
      break;
    }
  }
  if (first == size) return buffer;
  QByteArray out;
  out.reserve(size + 16);
  out.append(data, first);
  for (qsizetype i = first; i < size;) {
    if (data[i] == '\0') {
      out.append(kReplacement);
      ++i;
      continue;
    }
    const qsizetype reference = data[i] == '&' ? nulReference(data + i, size - i) : 0;
    if (reference > 0) {
      out.append("&#xFFFD;");
      i += reference;
      continue;
    }
    out.append(data[i]);
    ++i;
  }
  return out;
}

}  // namespace

FeedXml::Load FeedXml::load(pugi::xml_document& document, QByteArray& buffer, QByteArray bytes,
                            const QString& charset) {
  buffer = withoutNuls(FeedDecoder::toUtf8(bytes, charset));
  bytes = QByteArray();  // buffer may share the bytes; now it owns them alone
  Load load;
  if (buffer.isEmpty()) {
    load.error = QStringLiteral("No data");
    return load;
  }
  // In place: the document points into buffer, which the caller keeps alive.
  const pugi::xml_parse_result result = document.load_buffer_inplace(buffer.data(), static_cast<size_t>(buffer.size()),
                                                                     pugi::parse_default, pugi::encoding_utf8);
  if (result && document.document_element()) {
    load.ok = true;
    return load;
  }
  // Parsing in place rewrites the text behind it (entities, line ends), so
  // a line and column could not be counted afterwards; the offset is exact.
  load.error = result ? QStringLiteral("No document element found") : QString::fromUtf8(result.description());
  load.offset = result ? buffer.size() : static_cast<qsizetype>(result.offset);
  return load;
}

QString FeedXml::Load::where() const {
  if (ok) return {};
  if (offset < 0) return error;
  return QStringLiteral("%1 at byte %2").arg(error).arg(offset);
}

QString FeedXml::value(const char* utf8) { return QString::fromUtf8(utf8, static_cast<qsizetype>(std::strlen(utf8))); }

QString FeedXml::text(const pugi::xml_node& node) {
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return value(node.value()).trimmed();
  // The common case, one text child, without building a joined copy.
  pugi::xml_node first = node.first_child();
  if (first && !first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)) {
    return value(first.value()).trimmed();
  }
  QByteArray joined;
  pugi::xml_node current = first;
  while (current) {
    if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata) joined.append(current.value());
    current = nextInDocumentOrder(current, node);
  }
  return QString::fromUtf8(joined).trimmed();
}

QString FeedXml::blockText(const pugi::xml_node& node) {
  QByteArray joined;
  pugi::xml_node lastBlock = node;
  bool lineBreak = false;
  for (pugi::xml_node current = node.first_child(); current; current = nextInDocumentOrder(current, node)) {
    if (current.type() == pugi::node_element) {
      if (std::strcmp(localName(current.name()), "br") == 0) lineBreak = true;
      continue;
    }
    if (current.type() != pugi::node_pcdata && current.type() != pugi::node_cdata) continue;
    const pugi::xml_node block = blockOf(current.parent(), node);
    if ((lineBreak || block != lastBlock) && !joined.isEmpty() && !joined.endsWith('\n')) joined.append('\n');
    lineBreak = false;
    lastBlock = block;
    joined.append(current.value());
  }
  return QString::fromUtf8(joined).trimmed();
}

pugi::xml_node FeedXml::findFirst(const pugi::xml_node& from, const char* name, const char* parentName) {
  pugi::xml_node current = from.first_child();
  while (current) {
    if (current.type() == pugi::node_element && std::strcmp(current.name(), name) == 0 &&
        (parentName == nullptr || std::strcmp(current.parent().name(), parentName) == 0)) {
      return current;
    }
    current = nextInDocumentOrder(current, from);
  }
  return {};
}

pugi::xml_node FeedXml::findPath(const pugi::xml_node& from, std::initializer_list<const char*> path) {
  const char* const* names = path.begin();
  const int depth = static_cast<int>(path.size());
  auto matches = [&](pugi::xml_node node) {
    for (int i = depth - 1; i >= 0; --i) {
      if (!node || node == from || node.type() != pugi::node_element || std::strcmp(node.name(), names[i]) != 0) {
        return false;
      }
      node = node.parent();
    }
    return true;
  };
  pugi::xml_node current = from.first_child();
  while (current) {
    if (current.type() == pugi::node_element && matches(current)) return current;
    current = nextInDocumentOrder(current, from);
  }
  return {};
}

pugi::xml_node FeedXml::child(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && std::strcmp(c.name(), name) == 0) return c;
  }
  return {};
}

bool FeedXml::isRdfRoot(const pugi::xml_node& node) { return std::strcmp(localName(node.name()), "RDF") == 0; }

FeedXml::Kind FeedXml::kindOf(const pugi::xml_document& document) {
  if (findFirst(document, "rss")) return Kind::Rss;
  if (findFirst(document, "feed")) return Kind::Atom;
  if (findFirst(document, "rdf")) return Kind::Rdf;
  if (isRdfRoot(document.document_element())) return Kind::RdfRoot;
  return Kind::None;
}

const char* FeedXml::localName(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

}  // namespace tidewell
