/*
 * Implements the email command: show prints the SMTP settings as JSON, set changes them, and send
 * mails one stored item. set and send parse their arguments with parseOptions into valued options,
 * switches and positional words. set validates every input before touching any setting, applies
 * the changes, requires --allow-plain-auth when plainLoginNeedsConsent() says so and then saves.
 * send checks readiness, may swap the security for this run only, builds the message from the
 * e-mail template and the stored item, and runs the SMTP transfer synchronously before printing
 * what was sent as JSON.
 */
#include "cli/EmailCommands.h"

#include "app/AppContext.h"
#include "cli/CliCommand.h"
#include "core/Utilities.h"
#include "email/EmailBody.h"
#include "email/EmailPreconditions.h"
#include "email/HtmlText.h"
#include "email/SmtpClient.h"
#include "email/SmtpTransfer.h"
#include "feeddb/mFeeds.h"
#include "feeds/ItemStore.h"
#include "feeds/ItemTitle.h"
#include "settings/SmtpSecurity.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace tidewell::cli {

namespace {

const QString kCommand = QStringLiteral("email");

// The options of set and send: --name VALUE pairs and bare switches.
struct Options {
  // Inserting into the map replaces an earlier value, so a repeated option keeps its last value:
  // "--to a --to b" sends to b.
  QMap<QString, QString> values;
  QSet<QString> switches;
  QStringList positional;
};

// A valued option takes the next word whatever it is, so "--subject --x" gives the subject "--x".
// A valued option as the last word has no value and, like any unknown "--" word, fails the whole
// parse. Words not starting with "--" are positional: "1 2 --to a@b --link-only" gives positional
// [1, 2], --to = a@b and the switch --link-only.
std::optional<Options> parseOptions(const QStringList& args, const QStringList& valued, const QStringList& bare) {
  Options options;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (valued.contains(arg) && i + 1 < args.size()) {
      options.values.insert(arg, args[++i]);
    } else if (bare.contains(arg)) {
      options.switches.insert(arg);
    } else if (arg.startsWith(QLatin1String("--"))) {
      return std::nullopt;
    } else {
      options.positional << arg;
    }
  }
  return options;
}

// Without --security the current value is returned; an unparseable one prints the allowed words
// and returns nullopt, which callers treat as a usage error.
std::optional<SmtpSecurity> securityOption(const Options& options, SmtpSecurity current) {
  if (!options.values.contains(QStringLiteral("--security"))) return current;
  const std::optional<SmtpSecurity> security = parseSmtpSecurity(options.values.value(QStringLiteral("--security")));
  if (!security) printErr(QStringLiteral("email: the security is one of tls, starttls, none"));
  return security;
}

// The refusal in place of the windows' question.
int refusePlainLogin() {
  printErr(
      QStringLiteral("email: with the security \"none\" the user name and password go to the SMTP server "
                     "unencrypted; add --allow-plain-auth to allow it"));
  return kExitFailed;
}

// The password itself never appears, only whether one is stored. plain_auth_allowed is true only
// for security none with auth on when no further consent is needed.
QJsonObject settingsJson(const mSettings& s) {
  return {{QStringLiteral("server"), s.smtpServer},
          {QStringLiteral("port"), s.smtpPort},
          {QStringLiteral("security"), smtpSecurityName(s.smtpSecurity)},
          {QStringLiteral("auth"), s.smtpAuth != 0},
          {QStringLiteral("user"), s.smtpUser},
          {QStringLiteral("password_set"), !s.smtpPassword.isEmpty()},
          {QStringLiteral("from_name"), s.senderName},
          {QStringLiteral("from_email"), s.senderEmail},
          {QStringLiteral("plain_auth_allowed"),
           s.smtpSecurity == SmtpSecurity::None && s.smtpAuth != 0 && !s.plainLoginNeedsConsent()}};
}

void printJson(const QJsonObject& object) {
  printOut(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

int emailShow(AppContext& context, const QStringList& args) {
  if (!args.isEmpty()) return usageError(kCommand);
  context.settings.LoadEmailSettings();
  printJson(settingsJson(context.settings));
  return kExitOk;
}

int emailSet(AppContext& context, const QStringList& args) {
  const std::optional<Options> options =
      parseOptions(args, {"--server", "--port", "--security", "--auth", "--user", "--from-name", "--from-email"},
                   {"--password-stdin", "--allow-plain-auth"});
  if (!options || !options->positional.isEmpty()) return usageError(kCommand);
  mSettings& s = context.settings;
  s.LoadEmailSettings();
  const auto value = [&](const char* name) { return options->values.value(QLatin1String(name)); };
  const auto has = [&](const char* name) { return options->values.contains(QLatin1String(name)); };

  // The port is checked before any setting changes. An empty --port passes the check and clears
  // the stored port; "--port 70000" or "--port abc" is refused.
  if (has("--port")) {
    bool number = false;
    const int port = value("--port").toInt(&number, 10);
    if (!value("--port").isEmpty() && (!number || port < 1 || port > 65535)) {
      printErr(QStringLiteral("email: the port is a number from 1 to 65535"));
      return kExitUsage;
    }
  }
  if (has("--auth") && value("--auth") != QLatin1String("on") && value("--auth") != QLatin1String("off")) {
    return usageError(kCommand);
  }
  const std::optional<SmtpSecurity> security = securityOption(*options, s.smtpSecurity);
  if (!security) return kExitUsage;

  if (has("--server")) s.smtpServer = value("--server");
  if (has("--port")) {
    s.smtpPort = value("--port");
  } else if (*security != s.smtpSecurity &&
             (util::IsBlank(s.smtpPort) || s.smtpPort.trimmed() == QString::number(smtpStandardPort(s.smtpSecurity)))) {
    // As in the window: a port that is still the old choice's standard follows the new choice.
    s.smtpPort = QString::number(smtpStandardPort(*security));
  }
  s.smtpSecurity = *security;
  if (has("--auth")) s.smtpAuth = value("--auth") == QLatin1String("on") ? 1 : 0;
  if (has("--user")) s.smtpUser = value("--user");
  if (has("--from-name")) s.senderName = value("--from-name");
  if (has("--from-email")) s.senderEmail = value("--from-email");
  if (options->switches.contains(QStringLiteral("--password-stdin"))) {
    // The password never appears on a command line, where others could read it.
    QTextStream in(stdin);
    // Reads exactly one line; with no input the password becomes empty.
    s.smtpPassword = in.readLine();
  }
  // Consent is checked only after every field is updated, since the answer depends on the new
  // server, port, user, security and auth. The consent is recorded as a fingerprint of server,
  // port and user.
  if (s.plainLoginNeedsConsent()) {
    if (!options->switches.contains(QStringLiteral("--allow-plain-auth"))) return refusePlainLogin();
    s.plainLoginAllowed = plainLoginFingerprint(s.smtpServer, s.smtpPort, s.smtpUser);
  }
  // Nothing is saved when any earlier step refused.
  if (!s.SaveEmailSettings(false)) return kExitFailed;
  printJson(settingsJson(s));
  return kExitOk;
}

int emailSend(AppContext& context, const QStringList& args) {
  const std::optional<Options> options =
      parseOptions(args, {"--to", "--subject", "--message", "--security"}, {"--link-only", "--allow-plain-auth"});
  // Exactly two positional words, the feed id and the item id, plus --to are required.
  if (!options || options->positional.size() != 2 || !options->values.contains(QStringLiteral("--to"))) {
    return usageError(kCommand);
  }
  const QString feedId = options->positional[0];
  const QString itemId = options->positional[1];
  mSettings& s = context.settings;
  // Readiness is checked against the stored settings before --security may change them.
  if (!CheckEmailReady(s, context.paths, context.messages, nullptr)) return kExitFailed;
  // --security chooses for this send only; the stored choice stays.
  const std::optional<SmtpSecurity> security = securityOption(*options, s.smtpSecurity);
  if (!security) return kExitUsage;
  // The override changes only the in-memory settings; this function never saves them.
  s.smtpSecurity = *security;
  if (s.plainLoginNeedsConsent() && !options->switches.contains(QStringLiteral("--allow-plain-auth"))) {
    return refusePlainLogin();
  }

  FeedItem item;
  // The item is looked up by id in the feed's own item store; the "getinfo" operation fills item.
  if (!ItemStore(context.paths.itemStore(feedId))
           .ItemOperation(ItemRef{itemId, 0}, QStringLiteral("getinfo"), false, context.messages, &item)) {
    printErr(QStringLiteral("tidewell-cli: no item ") + itemId + QStringLiteral(" in feed ") + feedId);
    return kExitFailed;
  }
  const std::optional<FeedRecord> feed = mFeeds(context.paths, context.messages).FindFeed(feedId);
  // A feed id missing from feeds.fdb still sends, with an empty channel name in the default
  // subject.
  const QString channel = feed ? feed->name : QString();

  EmailBodyInput input;
  input.fromName = s.senderName;
  input.personalMessage = options->values.value(QStringLiteral("--message"));
  input.title = ItemTitle::text(item.title);
  input.description = item.body();
  // An enclosure address, when present, takes the place of the item's link.
  input.link = item.media.isEmpty() ? item.link : item.media;
  input.mode = options->switches.contains(QStringLiteral("--link-only")) ? EmailSendMode::LinkOnly
                                                                         : EmailSendMode::FullDescription;
  const QString body = BuildEmailBody(util::ReadTextFile(context.paths.emailTpl(), &context.messages), input,
                                      context.identity.programName);
  const QString subject = options->values.value(QStringLiteral("--subject"), DefaultEmailSubject(channel, input.title));
  // The plain-text part is derived from the same HTML body, so both parts carry the same content.
  const SmtpMail mail{options->values.value(QStringLiteral("--to")), subject, body, HtmlToPlainText(body)};

  Result<SmtpEnvelope> envelope = PrepareSmtpMail(
      ToSmtpSettings(s), mail, context.identity.programName + QLatin1Char(' ') + context.identity.version);
  // The flag is never set, so the transfer runs until it succeeds or fails.
  const std::atomic<bool> cancel{false};
  // A failed preparation is wrapped as a failed Status so both failures share the one error report
  // below.
  const Status sent = envelope ? RunSmtpTransfer(envelope.value(), {}, cancel) : Status::failure(envelope.error());
  if (!sent) {
    printErr(QStringLiteral("email: Failed to Send Email due to following error: ") + sent.error().description);
    return kExitFailed;
  }
  // The reported recipients, host, port and security come from the prepared envelope, i.e. what
  // the transfer actually used.
  printJson({{QStringLiteral("sent"), true},
             {QStringLiteral("feed"), feedId},
             {QStringLiteral("item"), itemId},
             {QStringLiteral("to"), QJsonArray::fromStringList(envelope.value().recipients)},
             {QStringLiteral("server"), envelope.value().host},
             {QStringLiteral("port"), envelope.value().port},
             {QStringLiteral("security"), smtpSecurityName(envelope.value().security)}});
  return kExitOk;
}

}  // namespace

// Verbs are matched case-sensitively and receive the arguments after the verb; anything else is a
// usage error.
int runEmail(AppContext& context, const QStringList& args) {
  if (args.isEmpty()) return usageError(kCommand);
  const QString& verb = args.first();
  if (verb == QLatin1String("show")) return emailShow(context, args.mid(1));
  if (verb == QLatin1String("set")) return emailSet(context, args.mid(1));
  if (verb == QLatin1String("send")) return emailSend(context, args.mid(1));
  return usageError(kCommand);
}

}  // namespace tidewell::cli
