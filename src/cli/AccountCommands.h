#pragma once

#include <QJsonArray>
#include <QStringList>

#include <optional>

namespace tidewell {

struct AppContext;

namespace cli {

// account add ttrss URL --user NAME --password-stdin [--name LABEL]
// | account edit NAME [--url URL] [--user NAME] [--password-stdin] [--name LABEL] | account list [--json]
// | account remove NAME | account sync [NAME] [--full] [--json]
int runAccount(AppContext& context, const QStringList& args);

// The other commands on an account's feeds, done on its server.
// add-feed URL --account NAME [--category NAME]: subscribes, syncs, prints the local id.
int addAccountFeed(AppContext& context, const QString& accountName, const QString& url, const QString& category);
// delete-feed and move-feed: nullopt when the feed is not an account's (the
// local command goes on), else the exit code.
std::optional<int> deleteAccountFeed(AppContext& context, const QString& feedId);
std::optional<int> moveAccountFeed(AppContext& context, const QString& feedId, const QString& category);

// list: each account's categories with their feeds ("account" names the
// account), and the same as text lines.
QJsonArray accountCategoriesJson(AppContext& context);
QStringList accountTreeLines(AppContext& context);

}  // namespace cli
}  // namespace tidewell
