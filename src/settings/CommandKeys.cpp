/*
 * Holds the fixed table of main-window commands with their shipped keys, and answers lookups
 * against it. all builds the table once, on first use, as a function-local static, so known and
 * shippedKey scan the same list in menu order; both are linear searches. normalized turns typed
 * key text into the portable form that KeyBindings stores and compares, so two spellings of one
 * key end up as the same string.
 */
#include "settings/CommandKeys.h"

#include <QKeySequence>

namespace tidewell {

const QList<CommandKey>& CommandKeys::all() {
  // Built once under C++ static initialisation and returned by reference; this order is also the
  // order in which KeyBindings::save writes its entries.
  static const QList<CommandKey> commands = {
      {QStringLiteral("mnuFileImportOpml"), {}},
      {QStringLiteral("mnuFileExportOpml"), {}},
      {QStringLiteral("mnuFileItem"), {}},
      {QStringLiteral("mnuCatNew"), {}},
      {QStringLiteral("mnuCatEdit"), {}},
      {QStringLiteral("mnuCatDel"), {}},
      {QStringLiteral("mnuCatNewFeed"), {}},
      {QStringLiteral("mnuCatRefresh"), {}},
      {QStringLiteral("mnuCatMarkRead"), {}},
      {QStringLiteral("mnuCatUpdate"), {}},
      {QStringLiteral("mnuFeedsCheck"), {}},
      {QStringLiteral("mnuFeedsOpen"), {}},
      {QStringLiteral("mnuFeedsAdd"), {}},
      {QStringLiteral("mnuFeedsEdit"), {}},
      {QStringLiteral("mnuFeedsDel"), {}},
      {QStringLiteral("mnuFeedsMove"), {}},
      {QStringLiteral("mnuFeedsMarkRead"), {}},
      {QStringLiteral("mnuFeedsMarkAllRead"), {}},
      {QStringLiteral("mnuFeedsUpdateAll"), QStringLiteral("F5")},
      {QStringLiteral("mnuFeedsStopUpdate"), {}},
      {QStringLiteral("mnuFeedsNextUnread"), QStringLiteral("N")},
      {QStringLiteral("mnuFeedsSearch"), QStringLiteral("Ctrl+F")},
      {QStringLiteral("mnuFeedsNextPane"), QStringLiteral("F6")},
      {QStringLiteral("mnuToolsEmailSettings"), {}},
      {QStringLiteral("mnuToolsSchedule"), {}},
      {QStringLiteral("mnuToolsAppSettings"), {}},
      {QStringLiteral("mnuToolsShortcuts"), {}},
      {QStringLiteral("mnuToolsRules"), {}},
      {QStringLiteral("mnuFileSmartFeed"), {}},
      {QStringLiteral("mnuToolsSendByEmail"), {}},
      {QStringLiteral("mnuToolsExecuteSchedule"), {}},
      {QStringLiteral("mnuToolsNotification"), QStringLiteral("Ctrl+Shift+N")},
      {QStringLiteral("mnuToolsOptionBar"), {}},
      {QStringLiteral("mnuLanguageItem"), {}},
      {QStringLiteral("mnuHelpFile"), QStringLiteral("F1")},
      {QStringLiteral("mnuAboutItem"), {}},
      {QStringLiteral("mnuHelpWebsite"), {}},
      {QStringLiteral("mnuFeedItemShow"), {}},
      {QStringLiteral("mnuFeedItemOnline"), {}},
      {QStringLiteral("mnuFeedItemPlay"), {}},
      {QStringLiteral("mnuFeedItemDownload"), {}},
      {QStringLiteral("mnuFeedItemDel"), QStringLiteral("Del")},
      {QStringLiteral("mnuFeedItemExport0"), {}},
      {QStringLiteral("mnuFeedItemExport1"), {}},
      {QStringLiteral("mnuFeedItemEmail"), {}},
      {QStringLiteral("mnuFeedItemStar"), QStringLiteral("S")},
      {QStringLiteral("mnuFeedItemUnread"), QStringLiteral("U")},
      {QStringLiteral("mnuFeedItemLabels"), QStringLiteral("L")},
      {QStringLiteral("mnuFeedItemMarkAllRead"), {}},
      {QStringLiteral("mnuFeedItemSortTitle"), {}},
      {QStringLiteral("mnuFeedItemSortDate"), {}},
  };
  return commands;
}

bool CommandKeys::known(const QString& command) {
  for (const CommandKey& entry : all()) {
    if (entry.command == command) return true;
  }
  return false;
}

// An unknown command and a command with no shipped key both give "", so this cannot tell them
// apart; known() does that.
QString CommandKeys::shippedKey(const QString& command) {
  for (const CommandKey& entry : all()) {
    if (entry.command == command) return entry.shippedKey;
  }
  return {};
}

std::optional<QString> CommandKeys::normalized(const QString& key) {
  const QString text = key.trimmed();
  // Blank or whitespace-only input means "no key" and comes back as an empty string, not nullopt,
  // so a binding can be cleared.
  if (text.isEmpty()) return QString();
  const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
  // One key (with its modifiers) only: chords of several keys are not offered.
  if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) return std::nullopt;
  // The round trip through QKeySequence gives one spelling per key, e.g. "ctrl+shift+n" comes back
  // as "Ctrl+Shift+N", so keys can be compared as plain strings.
  return sequence.toString(QKeySequence::PortableText);
}

}  // namespace tidewell
