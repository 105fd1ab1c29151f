/*
 * Turns one feed item into a preview page. fill scans a template once and swaps each known [[...]]
 * placeholder for an escaped or sanitised value; that includes the enclosure line built by
 * enclosureLine and the colours PageColours takes from a palette. bodyInnerHtml and plainText take
 * a page that is already filled and give the two forms an export uses: the HTML between the body
 * tags, and the text a QTextDocument lays out from it.
 */
#include "feeds/ui/PreviewPage.h"

#include "core/ui/ColourContrast.h"
#include "feeds/HtmlSanitizer.h"
#include "feeds/ItemTitle.h"
#include "feeds/LinkPolicy.h"

#include <QLocale>
#include <QPalette>

#include <QRegularExpression>
#include <QTextDocument>

#include <array>
#include <utility>

namespace tidewell {

namespace {

// What of a feed's own words one line of the page shows; the rest is cut.
constexpr qsizetype kMostEnclosureText = 120;

// The text is escaped after it is cut, so an entity is never split. For example, a 200-character
// name keeps its first 119 characters plus an ellipsis, 120 in all.
QString shortText(const QString& text) {
  QString plain = ItemTitle::text(text);
  if (plain.size() > kMostEnclosureText) plain = plain.left(kMostEnclosureText - 1) + QChar(0x2026);
  return plain.toHtmlEscaped();
}

}  // namespace

// Text and base are used as they are. Link and muted go through ReadableOn against both. Rule is a
// 0.75 mix of the two and is not passed through ReadableOn.
PageColours PageColours::fromPalette(const QPalette& palette) {
  const QColor text = palette.color(QPalette::Active, QPalette::Text);
  const QColor base = palette.color(QPalette::Active, QPalette::Base);
  PageColours colours;
  colours.text = text.name();
  colours.base = base.name();
  colours.link = ReadableOn(palette.color(QPalette::Active, QPalette::Link), text, base).name();
  colours.muted = ReadableOn(MixColours(text, base, 0.35), text, base).name();
  colours.rule = MixColours(text, base, 0.75).name();
  return colours;
}

// Parts are joined by a middle dot. For example, an address ending in ep1.mp3 with type audio/mpeg
// and length 1048576 gives the Play link, ep1.mp3, audio/mpeg and 1.00 MiB in an English locale.
QString PreviewPage::enclosureLine(const FeedItem& item, const QString& play) {
  if (item.media.trimmed().isEmpty()) return {};
  const QUrl address(item.media.trimmed());
  QStringList parts;
  // The same address the Play command hands the player; a link the system
  // would refuse is not offered.
  if (const std::optional<QUrl> playable = LinkPolicy::forSystem(address, LinkPolicy::Use::Web)) {
    parts << QStringLiteral("<a href=\"%1\">%2</a>")
                 .arg(playable->toString(QUrl::FullyEncoded).toHtmlEscaped(),
                      (QStringLiteral("\u25B6 ") + play).toHtmlEscaped());
  }
  const QString name = address.fileName();
  if (!name.isEmpty()) parts << shortText(name);
  if (!item.mediaType.trimmed().isEmpty()) parts << shortText(item.mediaType.trimmed());
  bool numeric = false;
  // Empty or non-numeric text leaves numeric false, and a count of 0 or below is dropped as well.
  const qint64 bytes = item.mediaLength.trimmed().toLongLong(&numeric);
  // Feeds write 0 or nonsense when they do not know the size.
  if (numeric && bytes > 0) parts << QLocale().formattedDataSize(bytes).toHtmlEscaped();
  // An address with no allowed Play link, name, type or size yields nothing, so [[enclosure]]
  // disappears instead of leaving an empty paragraph.
  if (parts.isEmpty()) return {};
  return QStringLiteral("<p class=\"enclosure\">") + parts.join(QStringLiteral(" &middot; ")) + QStringLiteral("</p>");
}

QString PreviewPage::fill(const QString& templateText, const FeedItem& item, const QString& appName,
                          const PageWords& words, const PageColours& colours, bool remotePictures) {
  // The [[link]] address may come from the media, but relative addresses in the body resolve
  // against the item's own link only. Without an openable link, the sanitiser gets an empty URL.
  const std::optional<QUrl> link = LinkPolicy::original(item.link, item.media);
  const std::optional<QUrl> base = LinkPolicy::forOpening(item.link);
  SanitizerLimits limits;
  limits.remotePictures = remotePictures;
  const SanitizedHtml body = HtmlSanitizer(limits).sanitize(item.body(), base ? *base : QUrl());
  QString description = body.html;
  if (body.cut && !words.cutNote.isEmpty()) {
    description += QStringLiteral("\n<p><i>") + words.cutNote.toHtmlEscaped() + QStringLiteral("</i></p>");
  }
  description.replace(QChar(10), QStringLiteral("\r\n"));

  // All twelve values are computed even when the template uses none of them. At each [[ the first
  // entry that matches wins.
  const std::array<std::pair<QLatin1String, QString>, 12> values = {{
      {QLatin1String("[[title]]"), ItemTitle::text(item.title).toHtmlEscaped()},
      {QLatin1String("[[link]]"), link ? link->toString(QUrl::FullyEncoded).toHtmlEscaped() : QString()},
      {QLatin1String("[[app]]"), appName.toHtmlEscaped()},
      {QLatin1String("[[desc]]"), description},
      {QLatin1String("[[date]]"),
       (item.day + QLatin1Char(' ') + item.month + QLatin1Char(' ') + item.year).toHtmlEscaped()},
      {QLatin1String("[[time]]"), item.time.toHtmlEscaped()},
      {QLatin1String("[[enclosure]]"), enclosureLine(item, words.play)},
      {QLatin1String("[[color-text]]"), colours.text.toHtmlEscaped()},
      {QLatin1String("[[color-base]]"), colours.base.toHtmlEscaped()},
      {QLatin1String("[[color-link]]"), colours.link.toHtmlEscaped()},
      {QLatin1String("[[color-muted]]"), colours.muted.toHtmlEscaped()},
      {QLatin1String("[[color-rule]]"), colours.rule.toHtmlEscaped()},
  }};
  QString page;
  page.reserve(templateText.size() + description.size() + 256);
  qsizetype from = 0;
  while (from < templateText.size()) {
    // Example: in [[[title]] the [[ at 0 matches nothing, so one [ is copied and the scan resumes
    // at 1, where [[title]] matches. Advancing by one rather than two is what finds that overlap.
    const qsizetype at = templateText.indexOf(QLatin1String("[["), from);
    if (at < 0) break;
    bool matched = false;
    for (const auto& [placeholder, value] : values) {
      if (QStringView(templateText).mid(at).startsWith(placeholder)) {
        page += QStringView(templateText).mid(from, at - from);
        page += value;
        // Scanning continues in the template and never in page, so a value containing [[title]] is
        // copied as plain text.
        from = at + placeholder.size();
        matched = true;
        break;
      }
    }
    if (!matched) {
      page += QStringView(templateText).mid(from, at + 1 - from);
      from = at + 1;
    }
  }
  page += QStringView(templateText).mid(from);
  return page;
}

QString PreviewPage::bodyInnerHtml(const QString& page) {
  // The optional group needs whitespace after "body", so <body> and <body class=x> match but
  // <bodyx> does not.
  static const QRegularExpression open(QStringLiteral("<body(\\s[^>]*)?>"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression close(QStringLiteral("</body\\s*>"), QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch start = open.match(page);
  if (!start.hasMatch()) return page;
  const qsizetype from = start.capturedEnd();
  // The last closing tag is used, so one appearing earlier in the content does not end the body.
  // With no closing tag, or one before the opening tag, mid with -1 returns everything after the
  // opening tag.
  const qsizetype to = page.lastIndexOf(close);
  return page.mid(from, to >= from ? to - from : -1);
}

QString PreviewPage::plainText(const QString& page) {
  // A document of its own: the page's pictures are never fetched for it.
  QTextDocument document;
  document.setHtml(page);
  QString text = document.toPlainText();
  text.remove(QChar::ObjectReplacementCharacter);
  return text;
}

}  // namespace tidewell
