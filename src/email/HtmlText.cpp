/*
 * Turns an HTML mail body into plain text in several passes. Hidden elements and comments are
 * removed and whitespace collapses. Each link becomes its label followed by its address in angle
 * brackets. Block tags become line breaks, the remaining tags are stripped and entities are
 * decoded. The result is then cut into lines, runs of blank lines are folded to one, and the lines
 * are joined with CR LF.
 */
#include "email/HtmlText.h"

#include "feeds/HtmlEntities.h"

#include <QRegularExpression>
#include <QStringList>

namespace tidewell {

namespace {

// A no-break space is a blank in a plain-text mail.
QString decodeEntities(const QString& text) {
  return HtmlEntities::decode(text).replace(QChar(0xA0), QLatin1Char(' '));
}

}  // namespace

QString HtmlToPlainText(const QString& html) {
  using Re = QRegularExpression;
  const auto ci = Re::CaseInsensitiveOption | Re::DotMatchesEverythingOption;
  QString text = html;
  // The match is non-greedy with a backreference, so each hidden element ends at its own closing
  // tag: <style>a</style>b<style>c</style> keeps b.
  static const Re hidden(QStringLiteral("<(script|style|head|title)\\b.*?</\\1\\s*>"), ci);
  static const Re comments(QStringLiteral("<!--.*?-->"), Re::DotMatchesEverythingOption);
  text.remove(hidden).remove(comments);
  // Source line breaks are blanks in HTML.
  text.replace(Re(QStringLiteral("\\s+")), QStringLiteral(" "));
  // The address is in group 2 for double quotes or group 3 for single quotes, and the label is
  // group 4. An unquoted href does not match; its tags are stripped later and the label kept.
  static const Re link(QStringLiteral("<a\\b[^>]*\\bhref\\s*=\\s*(\"([^\"]*)\"|'([^']*)')[^>]*>(.*?)</a\\s*>"), ci);
  QString linked;
  qsizetype pos = 0;
  for (QRegularExpressionMatchIterator it = link.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    linked += QStringView(text).mid(pos, m.capturedStart() - pos);
    pos = m.capturedEnd();
    // captured(2) is null when the single-quoted branch matched.
    const QString target = m.captured(2).isNull() ? m.captured(3) : m.captured(2);
    const QString label = m.captured(4);
    // Empty targets and same-page anchors starting with # are not added. For example, <a
    // href='page.html'>docs</a> becomes "docs <page.html>".
    linked += label;
    // An address shown as its own label is not repeated.
    if (!target.isEmpty() && !target.startsWith(QLatin1Char('#')) &&
        decodeEntities(label).trimmed() != decodeEntities(target)) {
      // Marked for now: the tag removal below would take real angle brackets.
      linked += QStringLiteral(" \x01") + target + QChar(0x02);
    }
  }
  // The text after the last link is appended.
  linked += QStringView(text).mid(pos);
  text = linked;
  static const Re lineBreak(QStringLiteral("<br\\s*/?>"), Re::CaseInsensitiveOption);
  static const Re item(QStringLiteral("<li\\b[^>]*>"), Re::CaseInsensitiveOption);
  static const Re rule(QStringLiteral("<hr\\b[^>]*>"), Re::CaseInsensitiveOption);
  static const Re block(
      QStringLiteral("</?(p|div|h[1-6]|ul|ol|table|tr|blockquote|pre|center|section|article)\\b[^>]*>"),
      Re::CaseInsensitiveOption);
  static const Re cell(QStringLiteral("</t[dh]\\s*>"), Re::CaseInsensitiveOption);
  static const Re tag(QStringLiteral("<[^>]*>"));
  text.replace(lineBreak, QStringLiteral("\n"));
  text.replace(item, QStringLiteral("\n- "));
  text.replace(rule, QStringLiteral("\n----\n"));
  // Opening and closing block tags both give two line ends. The folding below leaves at most one
  // blank line between paragraphs.
  text.replace(block, QStringLiteral("\n\n"));
  text.replace(cell, QStringLiteral(" "));
  // Every tag not already turned into a break is dropped. The \x01 and \x02 marks hold no angle
  // brackets, so the link addresses survive this pass.
  text.remove(tag);
  // Entities are decoded after the tags are removed, so an encoded &lt;b&gt; stays as the literal
  // text <b> instead of being stripped.
  text = decodeEntities(text);
  text.replace(QChar(0x01), QLatin1Char('<')).replace(QChar(0x02), QLatin1Char('>'));

  QStringList lines;
  // This starts true so blank lines at the top are dropped. Trailing blank lines are removed after
  // the loop.
  bool blank = true;
  for (const QString& raw : text.split(QLatin1Char('\n'))) {
    // simplified() trims each line and collapses the blanks left by the earlier passes.
    const QString line = raw.simplified();
    if (line.isEmpty()) {
      if (!blank) lines << QString();
      blank = true;
      continue;
    }
    lines << line;
    blank = false;
  }
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines.join(QStringLiteral("\r\n"));
}

}  // namespace tidewell
