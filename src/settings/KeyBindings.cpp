/*
 * Reads and writes the user's key choices in the "keys" section of the application config, layered
 * over the shipped keys from CommandKeys. keys starts from every shipped key and overlays the
 * valid file entries. save writes only the differences, as one section. reset saves an empty map,
 * which drops every override.
 */
#include "settings/KeyBindings.h"

#include "core/RuntimeError.h"
#include "core/mINI.h"
#include "settings/CommandKeys.h"
#include "settings/mSettings.h"

namespace tidewell {

namespace {

const QString kKeys = QStringLiteral("keys");

}  // namespace

KeyBindings::KeyBindings(const AppPaths& paths, UserMessages& messages)
    : configFile_(paths.appCfg()), messages_(messages) {}

QMap<QString, QString> KeyBindings::keys() const {
  QMap<QString, QString> keys;
  for (const CommandKey& entry : CommandKeys::all()) keys.insert(entry.command, entry.shippedKey);
  mINI ini;
  ini.SetINIFile(configFile_, mSettings::kBufferSize);
  const Result<QList<IniEntry>> chosen = ini.ReadSection(kKeys);
  // When the section cannot be read, every command keeps its shipped key.
  if (!chosen) return keys;
  for (const IniEntry& entry : chosen.value()) {
    // A command this program does not have, or a key it cannot read, keeps
    // nothing from the file: the shipped key stays.
    const std::optional<QString> key = CommandKeys::normalized(entry.value);
    if (CommandKeys::known(entry.key) && key) keys.insert(entry.key, *key);
  }
  return keys;
}

QString KeyBindings::holderOf(const QMap<QString, QString>& keys, const QString& key, const QString& command) {
  if (key.isEmpty()) return {};
  for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
    if (it.key() != command && it.value() == key) return it.key();
  }
  return {};
}

Status KeyBindings::save(const QMap<QString, QString>& keys) {
  QList<IniEntry> entries;
  for (const CommandKey& entry : CommandKeys::all()) {
    // A command missing from the map counts as its shipped key and is not written; an empty string
    // that differs from a shipped key is written, which records a removed key.
    const QString key = keys.value(entry.command, entry.shippedKey);
    if (key != entry.shippedKey) entries.push_back({entry.command, key});
  }
  mINI ini;
  ini.SetINIFile(configFile_, mSettings::kBufferSize);
  Status written = ini.WriteSection(kKeys, entries);
  if (!written) reportRuntimeError(messages_, QStringLiteral("SaveKeyBindings"), 1, written.error());
  return written;
}

Status KeyBindings::reset() { return save({}); }

}  // namespace tidewell
