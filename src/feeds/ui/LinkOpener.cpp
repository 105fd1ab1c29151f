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
  return platform_.openUrl(allowed->toString(QUrl::FullyEncoded));
}

bool LinkOpener::open(const QString& address, LinkPolicy::Use use) const {
  const std::optional<QUrl> allowed = LinkPolicy::forSystem(address, use);
  if (!allowed) {
    refuse(address);
    return false;
  }
  return platform_.openUrl(allowed->toString(QUrl::FullyEncoded));
}

void LinkOpener::refuse(const QString& address) const {
  QString shown = ItemTitle::plain(address.left(kShownAddress));
  if (address.size() > kShownAddress && !shown.endsWith(QChar(0x2026))) shown += QChar(0x2026);
  messages_.showMessage(languages_.getMessages(QStringLiteral("MSG_LNK_REFUSED")).arg(shown),
                        languages_.getMessages(QStringLiteral("MSG_LNK_REFUSEDTITLE")), MessageIcon::Exclamation);
}

}  // namespace tidewell
