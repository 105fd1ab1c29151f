/*
 * Turns untrusted feed HTML into an allow-listed HTML string and a plain-text form in one pass.
 * Before parsing, the input is cut to a length and `flattenDeepNesting` strips tags that nest too
 * deep. Gumbo then parses it, taking all its memory from an `Arena` that is freed in one go.
 * `Writer` walks the body without recursion, using its own stack. For each element it drops it
 * with its text, unwraps it to its children, or writes it with only the permitted attributes,
 * while counting elements, text, depth, tables and picture pixels against `SanitizerLimits`. Once
 * a bound stops the walk, every written tag still open is closed, so the output stays balanced.
 */
#include "feeds/HtmlSanitizer.h"

#include "feeds/LinkPolicy.h"

#include <gumbo.h>

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QImageReader>
#include <QSize>

#include <cstring>
#include <memory>
#include <vector>

namespace tidewell {

namespace {

// Gumbo's nodes come from here and go all at once: nothing is freed node by
// node, so no walk over a deep tree is ever recursive (gumbo's own clean-up
// is), and a parse costs a handful of large allocations.
class Arena {
 public:
  // Gumbo calls this with the userdata pointer set in `sanitize`, so `self` is always the arena of
  // that parse.
  static void* allocate(void* self, size_t size) { return static_cast<Arena*>(self)->take(size); }
  static void release(void*, void*) {}

 private:
  // Requests above a quarter of this get a block of their own, so a fresh shared block is never
  // mostly wasted on one large node.
  static constexpr size_t kBlock = size_t(256) * 1024;
  void* take(size_t size) {
    // Rounds up to the strictest fundamental alignment; with an alignment of 16, a request of 20
    // bytes takes 32.
    size = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    // The extra element rounds the dedicated block up, so it holds at least `size` bytes.
    if (size > kBlock / 4) {
      blocks_.push_back(std::make_unique<std::max_align_t[]>(size / sizeof(std::max_align_t) + 1));
      return blocks_.back().get();
    }
    // The tail of the current block is abandoned rather than reused; it is freed with the arena.
    if (left_ < size) {
      blocks_.push_back(std::make_unique<std::max_align_t[]>(kBlock / sizeof(std::max_align_t)));
      next_ = reinterpret_cast<char*>(blocks_.back().get());
      left_ = kBlock;
    }
    void* result = next_;
    next_ += size;
    left_ -= size;
    return result;
  }

  // Owns every block; they all go when the arena is destroyed at the end of `sanitize`, after
  // `Writer` has copied what it needs into `QString`s.
  std::vector<std::unique_ptr<std::max_align_t[]>> blocks_;
  char* next_ = nullptr;
  size_t left_ = 0;
};

// `Drop` removes the element with everything inside it, `Unwrap` removes only its tag and walks
// its children, and `Keep` writes the tag if `Writer::open` allows it.
enum class Rule { Drop, Unwrap, Keep };

// Any tag not named here, such as `font` or `center`, is unwrapped, so its text stays while its
// markup goes.
Rule ruleOf(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_A:
    case GUMBO_TAG_ABBR:
    case GUMBO_TAG_B:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_CITE:
    case GUMBO_TAG_CODE:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DEL:
    case GUMBO_TAG_DFN:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_EM:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_I:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_INS:
    case GUMBO_TAG_KBD:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_MARK:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_P:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_Q:
    case GUMBO_TAG_S:
    case GUMBO_TAG_SAMP:
    case GUMBO_TAG_SMALL:
    case GUMBO_TAG_SPAN:
    case GUMBO_TAG_STRIKE:
    case GUMBO_TAG_STRONG:
    case GUMBO_TAG_SUB:
    case GUMBO_TAG_SUP:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TT:
    case GUMBO_TAG_U:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_VAR: return Rule::Keep;
    // Code, styles, other documents, forms and media players: nothing of
    // them is shown, not even their text.
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_APPLET:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_FRAMESET:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_MATH:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_MAP:
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_BGSOUND: return Rule::Drop;
    default: return Rule::Unwrap;
  }
}

// The only kept elements with no end tag: `Writer` closes them at once and never pushes them on
// `emitted_`.
bool isVoid(GumboTag tag) { return tag == GUMBO_TAG_BR || tag == GUMBO_TAG_HR || tag == GUMBO_TAG_IMG; }

// Each of these ends the current line of the text form before and after it, through `textBreak`.
bool isBlock(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_BR: return true;
    default: return false;
  }
}

// The elements a table is made of are kept only where they belong, so a
// table whose outer element was left out does not leave rows and cells
// hanging in the text.
bool fitsUnder(GumboTag tag, GumboTag parent) {
  // For example, a `td` whose `tr` was refused, or that sits directly in a `div`, is unwrapped and
  // only its text remains.
  switch (tag) {
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_CAPTION: return parent == GUMBO_TAG_TABLE;
    case GUMBO_TAG_TR:
      return parent == GUMBO_TAG_TABLE || parent == GUMBO_TAG_TBODY || parent == GUMBO_TAG_THEAD ||
             parent == GUMBO_TAG_TFOOT;
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH: return parent == GUMBO_TAG_TR;
    default: return true;
  }
}

// These are exempt from the `maxDepth` check in `Writer::open`, because a table is only opened
// when four levels remain below it.
bool isTablePart(GumboTag tag) {
  return tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TFOOT || tag == GUMBO_TAG_CAPTION ||
         tag == GUMBO_TAG_TR || tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH;
}

// Quotes are escaped only inside attribute values, where every value is written between double
// quotes.
void appendEscaped(QString& out, QStringView text, bool attribute) {
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '&': out += QLatin1String("&amp;"); break;
      case '<': out += QLatin1String("&lt;"); break;
      case '>': out += QLatin1String("&gt;"); break;
      case '"':
        if (attribute) {
          out += QLatin1String("&quot;");
        } else {
          out += c;
        }
        break;
      case '\'':
        if (attribute) {
          out += QLatin1String("&#39;");
        } else {
          out += c;
        }
        break;
      default: out += c;
    }
  }
}

// At most five characters keeps `toInt` far from overflow, and the sign check rejects negative
// values.
bool isSmallNumber(const QString& value, int max) {
  if (value.isEmpty() || value.size() > 5) return false;
  bool ok = false;
  const int number = value.toInt(&ok);
  return ok && number >= 0 && number <= max;
}

// Elements a parser closes by themselves or never opens: they do not add to
// the nesting of the text as written.
bool opensNothing(QStringView name) {
  // Includes `p`, `li`, `tr`, `td` and the like: a parser closes these implicitly, so leaving them
  // unclosed does not nest the input deeper.
  static const QStringList names = {
      QStringLiteral("br"),     QStringLiteral("img"),    QStringLiteral("hr"),    QStringLiteral("meta"),
      QStringLiteral("link"),   QStringLiteral("input"),  QStringLiteral("wbr"),   QStringLiteral("area"),
      QStringLiteral("base"),   QStringLiteral("col"),    QStringLiteral("embed"), QStringLiteral("param"),
      QStringLiteral("source"), QStringLiteral("track"),  QStringLiteral("p"),     QStringLiteral("li"),
      QStringLiteral("dt"),     QStringLiteral("dd"),     QStringLiteral("tr"),    QStringLiteral("td"),
      QStringLiteral("th"),     QStringLiteral("option"), QStringLiteral("tbody"), QStringLiteral("thead"),
      QStringLiteral("tfoot"),  QStringLiteral("keygen"), QStringLiteral("frame"), QStringLiteral("basefont"),
      QStringLiteral("bgsound")};
  for (const QString& n : names) {
    if (name.compare(n, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char(':'); }

// The input with every tag that would nest deeper than maxNesting left out
// (their text stays), read the way a parser would, so the parser is never
// handed a pathological depth. Stray end tags close nothing, and a "/>"
// closes nothing either (it does not in HTML), so neither hides depth.
// Returns false when nothing had to be left out.
bool flattenDeepNesting(QString& html, int maxNesting) {
  // Hashes of the lower-cased names of tags counted as open, innermost last.
  std::vector<size_t> open;
  std::vector<size_t> dropped;  // start tags left out, so their end tags go too
  QString kept;
  qsizetype copied = 0;  // html up to here is in kept (once something was left out)
  bool changed = false;
  // Appends the kept input up to `from` and skips ahead to `to`; `kept` is only built once the
  // first tag is left out.
  const auto leaveOut = [&](qsizetype from, qsizetype to) {
    if (!changed) kept.reserve(html.size());
    changed = true;
    kept += QStringView(html).mid(copied, from - copied);
    copied = to;
  };
  const qsizetype size = html.size();
  qsizetype i = 0;
  // Text between tags, and a `<` that starts no tag, is never copied piece by piece; it reaches
  // `kept` in bulk through `leaveOut` or the final append.
  while ((i = html.indexOf(QLatin1Char('<'), i)) >= 0 && i + 1 < size) {
    // Comments, doctypes and the like are skipped whole. An unterminated one ends the scan, and
    // the rest of the input stays as written.
    if (html.at(i + 1) == QLatin1Char('!')) {
      const bool comment = QStringView(html).mid(i, 4) == QLatin1String("<!--");
      const qsizetype end = comment ? html.indexOf(QLatin1String("-->"), i + 4) : html.indexOf(QLatin1Char('>'), i);
      if (end < 0) break;
      i = end + 1;
      continue;
    }
    const bool closing = html.at(i + 1) == QLatin1Char('/');
    const qsizetype nameStart = i + 1 + (closing ? 1 : 0);
    qsizetype nameEnd = nameStart;
    while (nameEnd < size && isNameChar(html.at(nameEnd))) ++nameEnd;
    // A `<` not followed by a letter, as in "a < b", is text to a parser and opens nothing.
    if (nameEnd == nameStart || !html.at(nameStart).isLetter()) {
      ++i;
      continue;
    }
    const qsizetype end = html.indexOf(QLatin1Char('>'), nameEnd);
    if (end < 0) break;
    const QStringView name = QStringView(html).mid(nameStart, nameEnd - nameStart);
    // Names are compared by hash alone.
    const size_t key = qHash(name.toString().toLower());
    if (closing) {
      // With `maxNesting` 2, "<div><div><div>x</div></div></div>" loses the third start tag, and
      // the first end tag goes with it, giving "<div><div>x</div></div>".
      if (!dropped.empty() && dropped.back() == key) {
        dropped.pop_back();
        leaveOut(i, end + 1);
      } else {
        // An end tag closes the nearest open tag of its name and everything above it, as a parser
        // would. One matching nothing closes nothing.
        for (size_t depth = open.size(); depth > 0; --depth) {
          if (open[depth - 1] == key) {
            open.resize(depth - 1);
            break;
          }
        }
      }
    } else if (!opensNothing(name)) {
      // Tags inside a left-out one are still counted against the same limit, so depth stays at
      // `maxNesting`.
      if (static_cast<int>(open.size()) < maxNesting) {
        open.push_back(key);
      } else {
        dropped.push_back(key);
        leaveOut(i, end + 1);
      }
    }
    i = end + 1;
  }
  if (!changed) return false;
  kept += QStringView(html).mid(copied);
  html = kept;
  return true;
}

// Writes the allow-listed tree into `out_` (`html` and `text`) and tracks every limit over a
// single walk; one `Writer` serves one call to `sanitize`.
class Writer {
 public:
  Writer(const SanitizerLimits& limits, const QUrl& base, SanitizedHtml& out)
      : limits_(limits), base_(base), out_(out) {}

  void run(const GumboNode* body);

 private:
  // One element being walked: `next` is the index of its next child, and `emitted` says whether
  // its start tag was written and so needs an end tag.
  struct Frame {
    const GumboNode* node;
    unsigned next = 0;
    bool emitted = false;
  };

  bool open(const GumboNode* node);
  void close(const GumboNode* node);
  void text(const GumboNode* node);
  void textBreak();
  void writeAttributes(const GumboElement& element, GumboTag tag);
  QString href(const QString& value) const;
  QString pictureSource(const QString& value) const;
  bool pictureFits(const QString& source);
  void altText(const GumboElement& element, bool bracketed);

  const SanitizerLimits& limits_;
  const QUrl& base_;
  SanitizedHtml& out_;
  // Tags written and not yet closed, innermost last: their count is the depth, and the last one is
  // the parent checked by `fitsUnder`.
  std::vector<GumboTag> emitted_;
  int tables_ = 0;
  int elements_ = 0;
  // Depth of open `pre` elements; while it is above 0, text keeps its white space in the text
  // form.
  int pre_ = 0;
  int pictures_ = 0;
  // Pixels of inline pictures as shown after scaling to `pictureWidth`, summed against
  // `picturePixelBudget`.
  qint64 picturePixels_ = 0;
  qsizetype textChars_ = 0;
  // Set when `maxElements` or `maxTextChars` is reached; `run` then stops taking new nodes.
  bool stopped_ = false;
};

// Walks the tree depth-first with an explicit stack, so depth costs memory rather than call
// frames. The body itself is never written, only its children.
void Writer::run(const GumboNode* body) {
  std::vector<Frame> stack;
  stack.push_back({body, 0, false});
  while (!stack.empty() && !stopped_) {
    Frame& frame = stack.back();
    const GumboVector& children = frame.node->v.element.children;
    if (frame.next >= children.length) {
      if (frame.emitted) close(frame.node);
      stack.pop_back();
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(children.data[frame.next++]);
    switch (child->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA:
      case GUMBO_NODE_WHITESPACE: text(child); break;
      case GUMBO_NODE_ELEMENT: {
        const GumboElement& element = child->v.element;
        // Elements from SVG or MathML content, and dropped ones, are skipped with their whole
        // subtree.
        if (element.tag_namespace != GUMBO_NAMESPACE_HTML || ruleOf(element.tag) == Rule::Drop) break;
        // A refused `Keep` element is walked like an unwrapped one: its children still count, but
        // no tag is written for it.
        const bool emitted = ruleOf(element.tag) == Rule::Keep && open(child);
        if (emitted && isVoid(element.tag)) {
          close(child);
          break;
        }
        // Void elements that were refused are pushed too. They have no children, so they are
        // simply popped on the next turn.
        stack.push_back({child, 0, emitted});
        break;
      }
      default: break;  // comments, templates
    }
  }
  // Whatever was open when a bound stopped the walk is closed in order.
  while (!stack.empty()) {
    if (stack.back().emitted) close(stack.back().node);
    stack.pop_back();
  }
}

// Returns whether the start tag was written. The checks run in order (placement, depth, element
// count, picture), and each refusal leaves the children to be unwrapped.
bool Writer::open(const GumboNode* node) {
  const GumboElement& element = node->v.element;
  const GumboTag tag = element.tag;
  const int depth = static_cast<int>(emitted_.size());
  const GumboTag parent = emitted_.empty() ? GUMBO_TAG_BODY : emitted_.back();
  if (!fitsUnder(tag, parent)) return false;
  // With `maxDepth` 32, a table at depth 28 passes (28 + 4 is not above 32). Its `tbody`, `tr` and
  // `td` take depths 28 to 31, and anything inside the cell at depth 32 is unwrapped.
  if (tag == GUMBO_TAG_TABLE) {
    // A table needs room for its rows and cells below it.
    if (depth + 4 > limits_.maxDepth || tables_ >= limits_.maxTableNesting) return false;
  } else if (!isTablePart(tag) && depth >= limits_.maxDepth) {
    return false;
  }
  // Reaching the element bound ends the whole walk, not just this element, and marks the page as
  // cut.
  if (elements_ >= limits_.maxElements) {
    out_.cut = true;
    stopped_ = true;
    return false;
  }
  QString source;
  if (tag == GUMBO_TAG_IMG) {
    const GumboAttribute* src = gumbo_get_attribute(&element.attributes, "src");
    source = src ? pictureSource(QString::fromUtf8(src->value)) : QString();
    // A picture that may not be shown leaves its description in its place;
    // one the page has no room for shows it as the preview does, in brackets.
    if (source.isEmpty()) {
      altText(element, false);
      return false;
    }
    if (!pictureFits(source)) {
      altText(element, true);
      return false;
    }
  }
  // Only counted once the tag is certain to be written; a refused picture does not use up an
  // element.
  ++elements_;
  if (isBlock(tag)) textBreak();
  out_.html += QLatin1Char('<');
  out_.html += QLatin1String(gumbo_normalized_tagname(tag));
  // The picture's address is the checked one from `pictureSource`, not the raw attribute;
  // `writeAttributes` has no branch for `src`, so it is never written twice.
  if (tag == GUMBO_TAG_IMG) {
    out_.html += QLatin1String(" src=\"");
    appendEscaped(out_.html, source, true);
    out_.html += QLatin1Char('"');
  }
  writeAttributes(element, tag);
  out_.html += QLatin1Char('>');
  if (tag == GUMBO_TAG_TABLE) ++tables_;
  if (tag == GUMBO_TAG_PRE) ++pre_;
  // Cells in a row are separated by a space in the text form, unless the row starts a new line.
  if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) {
    if (!out_.text.isEmpty() && !out_.text.endsWith(QLatin1Char('\n'))) out_.text += QLatin1Char(' ');
  }
  if (!isVoid(tag)) emitted_.push_back(tag);
  return true;
}

// Called only for frames whose start tag was written, so popping `emitted_` always removes this
// element's own tag.
void Writer::close(const GumboNode* node) {
  const GumboTag tag = node->v.element.tag;
  if (!isVoid(tag)) {
    out_.html += QLatin1String("</");
    out_.html += QLatin1String(gumbo_normalized_tagname(tag));
    out_.html += QLatin1Char('>');
    emitted_.pop_back();
  }
  if (tag == GUMBO_TAG_TABLE) --tables_;
  if (tag == GUMBO_TAG_PRE) --pre_;
  if (isBlock(tag)) textBreak();
}

// Trailing spaces are removed first, so a line never ends in one. No blank lines are added: a
// newline already there is kept as the only one.
void Writer::textBreak() {
  while (out_.text.endsWith(QLatin1Char(' '))) out_.text.chop(1);
  if (!out_.text.isEmpty() && !out_.text.endsWith(QLatin1Char('\n'))) out_.text += QLatin1Char('\n');
}

// Once the text bound is reached, the node is cut to what remains (counted in UTF-16 units) and
// the walk stops after it.
void Writer::text(const GumboNode* node) {
  QString value = QString::fromUtf8(node->v.text.text);
  if (textChars_ + value.size() > limits_.maxTextChars) {
    value.truncate(limits_.maxTextChars - textChars_);
    out_.cut = true;
    stopped_ = true;
  }
  textChars_ += value.size();
  appendEscaped(out_.html, value, false);
  // Inside `pre`, text goes to the text form exactly as written.
  if (pre_ > 0) {
    out_.text += value;
    return;
  }
  // The text form reads as a browser shows the page: runs of white space as one.
  for (const QChar c : std::as_const(value)) {
    if (c.isSpace()) {
      if (!out_.text.isEmpty() && !out_.text.endsWith(QLatin1Char(' ')) && !out_.text.endsWith(QLatin1Char('\n'))) {
        out_.text += QLatin1Char(' ');
      }
    } else {
      out_.text += c;
    }
  }
}

// Only the attributes named here survive; `style`, `class`, event handlers and all others are
// dropped by having no branch.
void Writer::writeAttributes(const GumboElement& element, GumboTag tag) {
  const auto put = [this](const char* name, const QString& value) {
    out_.html += QLatin1Char(' ');
    out_.html += QLatin1String(name);
    out_.html += QLatin1String("=\"");
    appendEscaped(out_.html, value, true);
    out_.html += QLatin1Char('"');
  };
  for (unsigned i = 0; i < element.attributes.length; ++i) {
    const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
    const char* name = attribute->name;  // lower case from the parser
    const QString value = QString::fromUtf8(attribute->value);
    // `title` and `lang` are kept on any written element, cut to 512 characters.
    if (std::strcmp(name, "title") == 0 || std::strcmp(name, "lang") == 0 ||
        (tag == GUMBO_TAG_IMG && std::strcmp(name, "alt") == 0)) {
      put(name, value.left(512));
    } else if (tag == GUMBO_TAG_A && std::strcmp(name, "href") == 0) {
      const QString target = href(value);
      if (!target.isEmpty()) put(name, target);
    } else if (tag == GUMBO_TAG_A && std::strcmp(name, "name") == 0) {
      put(name, value.left(128));
    } else if (tag == GUMBO_TAG_IMG && (std::strcmp(name, "width") == 0 || std::strcmp(name, "height") == 0)) {
      // Sizes outside 0 to 4096, or that are not plain numbers, are left out.
      if (isSmallNumber(value, 4096)) put(name, value);
    } else if ((tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) &&
               (std::strcmp(name, "colspan") == 0 || std::strcmp(name, "rowspan") == 0)) {
      if (isSmallNumber(value, 100)) put(name, value);
    } else if (tag == GUMBO_TAG_OL && std::strcmp(name, "start") == 0) {
      if (isSmallNumber(value, 99999)) put(name, value);
    }
  }
}

// Returns the address to write, or an empty string to leave `href` out. A fragment such as
// "#notes" is kept as written, without a base.
QString Writer::href(const QString& value) const {
  QString address = value.trimmed();
  if (address.startsWith(QLatin1Char('#'))) return address;
  QUrl url(address);
  if (!url.isValid()) return {};
  // Relative addresses are resolved against the page's base, and without one they are dropped.
  // `LinkPolicy::forOpening` has the final say on the absolute address.
  if (url.isRelative()) {
    if (base_.isEmpty()) return {};
    url = base_.resolved(url);
  }
  const std::optional<QUrl> safe = LinkPolicy::forOpening(url);
  return safe ? safe->toString(QUrl::FullyEncoded) : QString();
}

// Returns the address to show, or an empty string when the picture may not be shown at all; `open`
// then writes its `alt` text instead.
QString Writer::pictureSource(const QString& value) const {
  QString address = value.trimmed();
  // Inline pictures are checked by their header only: "data:image/png;base64,..." passes through
  // "data:image/png" followed by ';'. The comma must exist and not come first.
  if (address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
    if (address.size() > limits_.maxDataUriChars) return {};
    const qsizetype comma = address.indexOf(QLatin1Char(','));
    const QString header = address.left(comma).toLower();
    static const QStringList types = {QStringLiteral("data:image/png"), QStringLiteral("data:image/jpeg"),
                                      QStringLiteral("data:image/gif"), QStringLiteral("data:image/webp"),
                                      QStringLiteral("data:image/bmp")};
    for (const QString& type : types) {
      if (comma > 0 && (header == type || header.startsWith(type + QLatin1Char(';')))) return address;
    }
    return {};
  }
  QUrl url(address);
  if (!url.isValid()) return {};
  if (url.isRelative()) {
    if (base_.isEmpty()) return {};
    url = base_.resolved(url);
  }
  // Remote pictures are resolved like links, then accepted or refused by
  // `LinkPolicy::isRemotePicture`.
  return LinkPolicy::isRemotePicture(url) ? url.toString(QUrl::FullyEncoded) : QString();
}

// The size of an inline picture, read from its header without decoding
// it; invalid when it is no picture Qt can read.
QSize inlinePictureSize(const QString& address) {
  // The payload runs from after the first comma to any '#', is percent-decoded, and is
  // base64-decoded only when the header ends in ";base64".
  const qsizetype comma = address.indexOf(QLatin1Char(','));
  if (comma < 0) return {};
  qsizetype end = address.indexOf(QLatin1Char('#'), comma);
  if (end < 0) end = address.size();
  const QByteArray payload = QByteArray::fromPercentEncoding(address.mid(comma + 1, end - comma - 1).toLatin1());
  const bool base64 = address.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive);
  QBuffer buffer;
  buffer.setData(base64 ? QByteArray::fromBase64(payload) : payload);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // `QImageReader` reads the size from the image header where the format allows, without decoding
  // the pixels.
  return reader.canRead() ? reader.size() : QSize();
}

// Decides whether an accepted picture is written. Remote pictures count only toward `maxPictures`,
// while inline ones also count their pixels. A `false` result leaves the picture's bracketed `alt`
// text instead.
bool Writer::pictureFits(const QString& source) {
  if (pictures_ >= limits_.maxPictures) return false;
  if (!source.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
    if (!limits_.remotePictures) return false;
    ++pictures_;
    return true;
  }
  // Inline pictures that do not decode, or have zero area, are refused.
  const QSize size = inlinePictureSize(source);
  if (!size.isValid() || size.isEmpty()) return false;
  const qint64 pixels = qint64(size.width()) * size.height();
  if (pixels > limits_.maxPicturePixels) return false;
  // Width is capped at `pictureWidth` and height scales with it. For a 1380×920 picture with width
  // 690, the height is 920 × 690 / 1380 = 460, so 317,400 pixels are charged instead of 1,269,600.
  const qint64 width = qMin<qint64>(size.width(), limits_.pictureWidth);
  const qint64 shown =
      width == size.width() ? pixels : width * qMax<qint64>(1, qint64(size.height()) * width / size.width());
  if (picturePixels_ + shown > limits_.picturePixelBudget) return false;
  picturePixels_ += shown;
  ++pictures_;
  return true;
}

// The `alt` text goes through `text` as an ordinary text node, so it is escaped, counted against
// `maxTextChars` and folded the same way.
void Writer::altText(const GumboElement& element, bool bracketed) {
  const GumboAttribute* alt = gumbo_get_attribute(&element.attributes, "alt");
  if (alt == nullptr || alt->value[0] == '\0') return;
  QByteArray words = QByteArray(alt->value).left(512);
  if (bracketed) words = '[' + words + ']';
  // A text node built only for `text`, which reads nothing but `type` and `v.text.text`; `words`
  // owns the bytes for the call.
  GumboNode fake{};
  fake.type = GUMBO_NODE_TEXT;
  fake.v.text.text = words.constData();
  text(&fake);
}

// Returns the `body` element among the root's children, or null, in which case nothing is written.
const GumboNode* bodyOf(const GumboNode* root) {
  if (!root || root->type != GUMBO_NODE_ELEMENT) return nullptr;
  const GumboVector& children = root->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY) return child;
  }
  return nullptr;
}

}  // namespace

// The order matters: the cut and the flattening happen on the text before parsing, and the
// clean-up of leading and trailing white space happens after the walk.
SanitizedHtml HtmlSanitizer::sanitize(const QString& html, const QUrl& base) const {
  SanitizedHtml result;
  QString input = html;
  if (input.size() > limits_.maxInputChars) {
    input.truncate(limits_.maxInputChars);
    result.cut = true;
  }
  // Its `bool` result is not needed here: the flattened input is used either way.
  flattenDeepNesting(input, limits_.maxSourceNesting);
  const QByteArray utf8 = input.toUtf8();

  // Declared before the parse and living until the return, so the tree stays valid for the whole
  // walk.
  Arena arena;
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &Arena::allocate;
  options.deallocator = &Arena::release;
  options.userdata = &arena;
  options.max_errors = 0;
  // The arena frees the tree; gumbo_destroy_output is never called.
  GumboOutput* output = gumbo_parse_with_options(&options, utf8.constData(), static_cast<size_t>(utf8.size()));
  // A null output or a missing body gives an empty result; `cut` is still set if the input was
  // truncated.
  if (const GumboNode* body = bodyOf(output ? output->root : nullptr)) {
    Writer(limits_, base, result).run(body);
  }
  while (result.text.endsWith(QLatin1Char('\n')) || result.text.endsWith(QLatin1Char(' '))) result.text.chop(1);
  // White space before the first tag or text is dropped by every HTML parser
  // (the document has not begun): leaving it out keeps the output stable when
  // it is parsed again.
  qsizetype lead = 0;
  while (lead < result.html.size() && QStringView(u" \t\n\f\r").contains(result.html.at(lead))) ++lead;
  result.html.remove(0, lead);
  return result;
}

}  // namespace tidewell
