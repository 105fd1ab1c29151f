/*
 * Finds icon addresses without any network. fromPage() walks a page's parsed elements, collects
 * the link elements that name icons, ranks them by kind and declared size and returns them in that
 * order. siteRoot() and favicon() build the host's "/" page and its /favicon.ico from a web
 * address.
 */
#include "feeds/FeedIconSources.h"

#include "feeds/HtmlElements.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tidewell {

namespace {

// The smallest side named by a sizes attribute ("16x16 32x32"), 0 when none is.
int declaredSide(const QString& sizes) {
  // Matches sizes like "32x32" or "48 X 48"; a value such as "any" matches nothing and the result
  // stays 0.
  static const QRegularExpression pattern(QStringLiteral("(\\d+)\\s*[xX]\\s*(\\d+)"));
  int best = 0;
  auto it = pattern.globalMatch(sizes);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    // A side is the smaller of width and height, so "48x32" counts as 32.
    const int side = std::min(match.captured(1).toInt(), match.captured(2).toInt());
    // Of several sizes, the one a 32 px icon is made from best.
    if (best == 0 || (side >= 32 && (best < 32 || side < best)) || (best < 32 && side > best)) best = side;
  }
  return best;
}

struct PageIcon {
  QUrl url;
  // 0 for 32 px or more, 1 for no declared size, 2 for smaller, 3 for touch icons.
  int rank = 0;  // lower first
  int side = 0;
  int order = 0;
};

}  // namespace

QList<QUrl> FeedIconSources::fromPage(const QByteArray& html, const QUrl& page) {
  std::vector<PageIcon> icons;
  QSet<QString> seen;
  HtmlElements::forEach(html, page, [&](const GumboElement& element, const QUrl& base) {
    if (element.tag != GUMBO_TAG_LINK) return;
    const QString rel = HtmlElements::attribute(element, "rel");
    // Touch icons rank last whatever their sizes say.
    const bool touch = HtmlElements::hasWord(rel, QStringLiteral("apple-touch-icon")) ||
                       HtmlElements::hasWord(rel, QStringLiteral("apple-touch-icon-precomposed"));
    if (!touch && !HtmlElements::hasWord(rel, QStringLiteral("icon"))) return;
    const QString href = HtmlElements::attribute(element, "href");
    const QString type = HtmlElements::attribute(element, "type").toLower();
    // Vector pictures are left out both by their type and, below, by a ".svg" path, since they are
    // not decoded.
    if (href.isEmpty() || type.contains(QLatin1String("svg"))) return;
    const QUrl url = base.resolved(QUrl(href));
    if (!HtmlElements::isWeb(url) || url.path().endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) return;
    // The same resolved address named twice keeps its first appearance.
    if (seen.contains(url.toString())) return;
    seen.insert(url.toString());
    PageIcon icon;
    icon.url = url;
    icon.side = declaredSide(HtmlElements::attribute(element, "sizes"));
    icon.order = static_cast<int>(icons.size());
    if (touch) {
      icon.rank = 3;
    } else if (icon.side >= 32) {
      icon.rank = 0;
    } else if (icon.side == 0) {
      icon.rank = 1;
    } else {
      icon.rank = 2;
    }
    icons.push_back(icon);
  });
  // stable_sort keeps document order within equal ranks: rank 0 ascends by side, rank 2 descends,
  // ranks 1 and 3 stay as found. For example 16, none, 64, 32 and a touch icon come out as 32, 64,
  // none, 16, touch.
  std::stable_sort(icons.begin(), icons.end(), [](const PageIcon& a, const PageIcon& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.rank == 0) return a.side < b.side;
    if (a.rank == 2) return a.side > b.side;
    return false;
  });
  QList<QUrl> urls;
  for (const PageIcon& icon : icons) urls.append(icon.url);
  return urls;
}

QUrl FeedIconSources::siteRoot(const QUrl& url) {
  if (!HtmlElements::isWeb(url)) return {};
  QUrl root;
  // Only scheme, host and port are copied, with the path set to "/", so the query, fragment and
  // user info are dropped; a port of -1 stays the scheme's default.
  root.setScheme(url.scheme().toLower());
  root.setHost(url.host());
  root.setPort(url.port());
  root.setPath(QStringLiteral("/"));
  return root;
}

QUrl FeedIconSources::favicon(const QUrl& url) {
  QUrl icon = siteRoot(url);
  // A non-web address stays empty rather than becoming a bare "/favicon.ico".
  if (!icon.isEmpty()) icon.setPath(QStringLiteral("/favicon.ico"));
  return icon;
}

}  // namespace tidewell
