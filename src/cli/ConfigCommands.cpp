/*
 * Implements the config and schedule commands. config get and set read or write one section/key
 * value of the application's config file through mINI, with app/theme checked and rewritten in its
 * canonical spelling before it is written. The schedule verbs each load the scheduler settings
 * held in context.settings with LoadSchedulerSettings(true), change the schedule list, the enabled
 * flag or the interval in memory, and save with SaveSchedulerSettings(false). Every validation
 * happens before the save, so a refused command leaves the stored settings as they were.
 */
#include "cli/ConfigCommands.h"

#include "app/AppContext.h"
#include "cli/CliCommand.h"
#include "core/UserMessages.h"
#include "core/mINI.h"
#include "feeddb/mFeeds.h"
#include "settings/mSettings.h"

namespace tidewell::cli {

namespace {

// A default no stored value can hold: tells a missing key from an empty one.
const QString kMissing = QStringLiteral("\x01\x02missing");

// Expects exactly SECTION and KEY. Reading with kMissing as the default lets an absent key be told
// apart from a key stored with an empty value, which is printed as an empty line.
int configGet(AppContext& context, const QStringList& args) {
  if (args.size() != 2) return usageError(QStringLiteral("config"));
  mINI ini;
  ini.SetINIFile(context.paths.appCfg(), mSettings::kBufferSize);
  const Result<QString> value = ini.ReadINI(args[0], args[1], kMissing);
  // A failed read of the file is reported with the library's error text and is distinct from a key
  // that is merely absent.
  if (!value) {
    printErr(QStringLiteral("config: ") + value.error().description);
    return kExitFailed;
  }
  if (value.value() == kMissing) {
    printErr(QStringLiteral("config: %1/%2 is not set").arg(args[0], args[1]));
    return kExitFailed;
  }
  printOut(value.value());
  return kExitOk;
}

int configSet(AppContext& context, const QStringList& args) {
  // Exactly three arguments; the section and key must have some non-space text, while the value
  // may be empty, so "config set app theme ''" reaches the theme check below.
  if (args.size() != 3 || args[0].trimmed().isEmpty() || args[1].trimmed().isEmpty()) {
    return usageError(QStringLiteral("config"));
  }
  QString value = args[2];
  // The keys the program reads as words are checked here, not at its next start.
  if (args[0].compare(QLatin1String("app"), Qt::CaseInsensitive) == 0 &&
      args[1].compare(QLatin1String("theme"), Qt::CaseInsensitive) == 0) {
    // Section and key are matched case-insensitively, so "APP Theme" is checked too. An
    // unparseable word is refused without writing anything.
    const std::optional<AppTheme> theme = parseAppTheme(value);
    if (!theme) {
      printErr(QStringLiteral("config: app/theme is one of system, light, dark"));
      return kExitFailed;
    }
    // The stored text is the canonical name of the parsed theme, not the spelling the user typed.
    value = appThemeName(*theme);
  }
  mINI ini;
  ini.SetINIFile(context.paths.appCfg(), mSettings::kBufferSize);
  // Any other section/key is written exactly as given, with no check of its meaning.
  const Status written = ini.WriteINI(args[0], args[1], value);
  if (!written) {
    printErr(QStringLiteral("config: ") + written.error().description);
    return kExitFailed;
  }
  return kExitOk;
}

// Returns the position of the first schedule entry whose feedId equals feedId exactly
// (case-sensitive), or -1 when none does.
qsizetype indexOfFeed(const mSettings& settings, const QString& feedId) {
  for (qsizetype i = 0; i < settings.scheduleList.size(); ++i) {
    if (settings.scheduleList[i].feedId == feedId) return i;
  }
  return -1;
}

int scheduleList(AppContext& context) {
  mSettings& settings = context.settings;
  if (!settings.LoadSchedulerSettings(true)) return kExitFailed;
  for (qsizetype i = 0; i < settings.scheduleList.size(); ++i) {
    const ScheduleEntry& entry = settings.scheduleList[i];
    printOut(
        tabLine({QString::number(i + 1), QString::number(entry.feedType), entry.feedId, entry.url, entry.caption}));
  }
  return kExitOk;
}

int scheduleAdd(AppContext& context, const QString& feedId) {
  mSettings& settings = context.settings;
  // A list that did not load whole must not be saved back shortened.
  if (!settings.LoadSchedulerSettings(true)) return kExitFailed;
  // The feed must exist in feeds.fdb; the entry is built from that record, not from the text the
  // user typed.
  mFeeds feeds(context.paths, context.messages);
  const std::optional<FeedRecord> feed = feeds.FindFeed(feedId);
  if (!feed) {
    printErr(QStringLiteral("schedule: feeds.fdb has no feed with the id ") + feedId);
    return kExitFailed;
  }
  // Duplicates are detected by the record's id; the refusal goes through the message sink with the
  // same wording the window shows.
  if (indexOfFeed(settings, feed->id) >= 0) {
    context.messages.showMessage(QStringLiteral("Selected Source is already added to the Schedule List."),
                                 QStringLiteral("Source already in Schedule List!"), MessageIcon::Exclamation);
    return kExitFailed;
  }
  // The entry stores a snapshot of the feed's URL, type code, id and name as they are at this
  // moment.
  ScheduleEntry entry;
  entry.url = feed->url;
  entry.feedType = feedTypeCode(feed->type);
  entry.feedId = feed->id;
  entry.caption = feed->name;
  settings.scheduleList.append(entry);
  if (!settings.SaveSchedulerSettings(false)) return kExitFailed;
  printOut(QStringLiteral("added: ") + entry.caption);
  return kExitOk;
}

int scheduleRemove(AppContext& context, const QString& feedId) {
  mSettings& settings = context.settings;
  if (!settings.LoadSchedulerSettings(true)) return kExitFailed;
  const qsizetype index = indexOfFeed(settings, feedId);
  if (index < 0) {
    printErr(QStringLiteral("schedule: the schedule list has no feed with the id ") + feedId);
    return kExitFailed;
  }
  // The caption is copied before removeAt, since the index no longer refers to that entry
  // afterwards.
  const QString caption = settings.scheduleList[index].caption;
  settings.scheduleList.removeAt(index);
  if (!settings.SaveSchedulerSettings(false)) return kExitFailed;
  printOut(QStringLiteral("removed: ") + caption);
  return kExitOk;
}

int scheduleEnable(AppContext& context, const QStringList& args) {
  // kNoInterval marks "no --interval given", so the stored interval can be used instead.
  int interval = mSettings::kNoInterval;
  if (!args.isEmpty()) {
    bool ok = false;
    // Only the exact form "--interval N" sets ok; any other argument list leaves ok false. For
    // example "enable --interval 3" gives 3, while "enable --interval x" or "enable 3" prints the
    // interval list and a usage error.
    if (args.size() == 2 && args[0] == QLatin1String("--interval")) interval = args[1].toInt(&ok);
    if (!ok || !mSettings::isValidInterval(interval)) {
      printErr(QStringLiteral("schedule: the interval is one of 0..6:"));
      for (int i = 0; i < mSettings::kIntervalCount; ++i) {
        printErr(QStringLiteral("  %1  %2").arg(i).arg(mSettings::intervalTexts()[i]));
      }
      return usageError(QStringLiteral("schedule"));
    }
  }
  mSettings& settings = context.settings;
  if (!settings.LoadSchedulerSettings(true)) return kExitFailed;
  // An empty schedule list refuses to enable, before the interval is even considered.
  if (settings.scheduleList.isEmpty()) {
    context.messages.showMessage(
        QStringLiteral("You've enabled Scheduler, but no Feed Sources are configured for Scheduled check."),
        QStringLiteral("No Sources Selected!"), MessageIcon::Exclamation);
    return kExitFailed;
  }
  // Without --interval the stored interval is used; if that was never set to a valid index either,
  // enabling is refused with the window's message.
  if (interval == mSettings::kNoInterval) interval = settings.interval;
  if (!mSettings::isValidInterval(interval)) {
    context.messages.showMessage(QStringLiteral("Please set Schedule Execution Interval."),
                                 QStringLiteral("Execution Frequency?"), MessageIcon::Exclamation);
    return kExitFailed;
  }
  // The flag and interval change only after every check has passed, so a refusal saves nothing.
  settings.schedulerEnabled = 1;
  settings.interval = static_cast<qint16>(interval);
  if (!settings.SaveSchedulerSettings(false)) return kExitFailed;
  printOut(QStringLiteral("enabled: ") + mSettings::intervalTexts()[interval]);
  return kExitOk;
}

int scheduleDisable(AppContext& context) {
  mSettings& settings = context.settings;
  if (!settings.LoadSchedulerSettings(true)) return kExitFailed;
  // Disabling needs no list or interval check; the list and the stored interval are kept for a
  // later enable.
  settings.schedulerEnabled = 0;
  if (!settings.SaveSchedulerSettings(false)) return kExitFailed;
  printOut(QStringLiteral("disabled"));
  return kExitOk;
}

}  // namespace

// Verbs are matched case-sensitively; anything else, or no verb at all, is a usage error.
int runConfig(AppContext& context, const QStringList& args) {
  if (args.isEmpty()) return usageError(QStringLiteral("config"));
  const QString& verb = args.first();
  if (verb == QLatin1String("get")) return configGet(context, args.mid(1));
  if (verb == QLatin1String("set")) return configSet(context, args.mid(1));
  return usageError(QStringLiteral("config"));
}

int runSchedule(AppContext& context, const QStringList& args) {
  if (args.isEmpty()) return usageError(QStringLiteral("schedule"));
  const QString& verb = args.first();
  const QStringList rest = args.mid(1);
  if (verb == QLatin1String("list") && rest.isEmpty()) return scheduleList(context);
  if (verb == QLatin1String("add") && rest.size() == 1) return scheduleAdd(context, rest.first());
  if (verb == QLatin1String("remove") && rest.size() == 1) return scheduleRemove(context, rest.first());
  // enable passes its remaining arguments on, since it has its own option; the other verbs demand
  // an exact argument count here.
  if (verb == QLatin1String("enable")) return scheduleEnable(context, rest);
  if (verb == QLatin1String("disable") && rest.isEmpty()) return scheduleDisable(context);
  return usageError(QStringLiteral("schedule"));
}

}  // namespace tidewell::cli
