#pragma once

#include <QStringList>

namespace tidewell {

struct AppContext;

namespace cli {

// Smart feeds and rules from the command line, with the windows' rules.
// smart add NAME QUERY... | rename NAME NEW | edit NAME QUERY... | remove NAME | list | items NAME [--limit N]
int runSmart(AppContext& context, const QStringList& args);
// rule add --when QUERY [--feed ID...] --then ACTION... | list | remove N | apply N
int runRule(AppContext& context, const QStringList& args);

}  // namespace cli
}  // namespace tidewell
