/*
 * Opens addresses and local files through Platform, but first passes every address through
 * LinkPolicy::forSystem for its use. When the policy refuses an address, or no program accepts it,
 * the user gets a message through UserMessages, with its text taken from clsLanguages. Both open
 * overloads share hand for the handing over, and shown for the quoted address.
 */
#include "feeds/ui/LinkOpener.h"

#include "core/UserMessages.h"
#include "core/ui/Platform.h"
#include "feeds/ItemTitle.h"
#include "l10n/clsLanguages.h"

namespace tidewell {

namespace {

// An address in a message is text from a feed: cut short and cleaned of the
// controls that could make it read as another one.
constexpr qsizetype kShownAddress = 200;

}  // namespace

LinkOpener::LinkOpener(Platform& platform, UserMessages& messages, const clsLanguages& languages)
    : platform_(platform), messages_(messages), languages_(languages) {}

bool LinkOpener::open(const QUrl& url, LinkPolicy::Use use) const {
  const std::optional<QUrl> allowed = LinkPolicy::forSystem(url, use);
  if (!allowed) {
    refuse(url.toString());
    return false;
  }
  // What is handed over is the URL the policy returned, fully encoded, not the caller's own text.
  return hand(allowed->toString(QUrl::FullyEncoded));
}

bool LinkOpener::open(const QString& address, LinkPolicy::Use use) const {
  const std::optional<QUrl> allowed = LinkPolicy::forSystem(address, use);
  if (!allowed) {
    refuse(address);
    return false;
  }
  return hand(allowed->toString(QUrl::FullyEncoded));
}

bool LinkOpener::openFile(const QString& path) const {
  if (platform_.openFile(path)) return true;
  notOpened(path);
  return false;
}

bool LinkOpener::hand(const QString& address) const {
  if (platform_.openUrl(address)) return true;
  // Without a browser nothing happens on the screen: say so.
  notOpened(address);
  return false;
}

QString LinkOpener::shown(const QString& address) {
  // The address is cut to its first 200 characters and then cleaned. An ellipsis is added only
  // when something was cut and the cleaned text does not already end in one. For example, a
  // 250-character address shows its cleaned first 200 characters followed by one ellipsis.
  QString text = ItemTitle::plain(address.left(kShownAddress));
  if (address.size() > kShownAddress && !text.endsWith(QChar(0x2026))) text += QChar(0x2026);
  return text;
}

void LinkOpener::refuse(const QString& address) const {
  messages_.showMessage(languages_.getMessages(QStringLiteral("MSG_LNK_REFUSED")).arg(shown(address)),
                        languages_.getMessages(QStringLiteral("MSG_LNK_REFUSEDTITLE")), MessageIcon::Exclamation);
}

void LinkOpener::notOpened(const QString& address) const {
  messages_.showMessage(languages_.getMessages(QStringLiteral("MSG_LNK_NOPROGRAM")).arg(shown(address)),
                        languages_.getMessages(QStringLiteral("MSG_LNK_REFUSEDTITLE")), MessageIcon::Exclamation);
}

}  // namespace tidewell
