/*
 * Decides which addresses may be handed out. forOpening is the base filter: http and https with a
 * host pass unchanged, and mailto is rebuilt from its path alone. forSystem applies the same
 * filter and also refuses mailto for Use::Web. The QString overloads trim the text, parse it and
 * pass it on. original tries the link first, then the enclosure. feedAddress completes scheme-less
 * input the way a browser's address bar does, then keeps only what isRemotePicture accepts.
 */
#include "feeds/LinkPolicy.h"

namespace tidewell {

std::optional<QUrl> LinkPolicy::forOpening(const QUrl& url) {
  if (!url.isValid() || url.isRelative()) return std::nullopt;
  // The scheme is lowered before comparing, so "HTTPS:" and "Mailto:" are accepted like their
  // lower-case forms.
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    if (url.host().isEmpty()) return std::nullopt;
    return url;
  }
  if (scheme == QLatin1String("mailto")) {
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(url.path());
    if (mail.path().trimmed().isEmpty()) return std::nullopt;
    return mail;
  }
  return std::nullopt;
}

std::optional<QUrl> LinkPolicy::forSystem(const QUrl& url, Use use) {
  std::optional<QUrl> allowed = forOpening(url);
  // The exact comparison holds because forOpening always rebuilds a mailto with the lower-case
  // scheme.
  if (allowed && use == Use::Web && allowed->scheme() == QLatin1String("mailto")) return std::nullopt;
  return allowed;
}

std::optional<QUrl> LinkPolicy::forSystem(const QString& address, Use use) {
  return forSystem(QUrl(address.trimmed()), use);
}

std::optional<QUrl> LinkPolicy::forOpening(const QString& address) { return forOpening(QUrl(address.trimmed())); }

std::optional<QUrl> LinkPolicy::original(const QString& link, const QString& enclosure) {
  if (std::optional<QUrl> page = forOpening(link)) return page;
  return forOpening(enclosure);
}

std::optional<QUrl> LinkPolicy::feedAddress(const QString& typed) {
  const QString trimmed = typed.trimmed();
  // These are refused before fromUserInput, which would read a leading "/" or "." as a local file
  // path.
  if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('/')) || trimmed.startsWith(QLatin1Char('.'))) {
    return std::nullopt;
  }
  // Only a scheme-less address is completed; one with a scheme is read as it is.
  const QUrl url = QUrl(trimmed).scheme().isEmpty() ? QUrl::fromUserInput(trimmed) : QUrl(trimmed);
  if (!url.isValid() || !isRemotePicture(url)) return std::nullopt;
  return url;
}

bool LinkPolicy::isRemotePicture(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

}  // namespace tidewell
