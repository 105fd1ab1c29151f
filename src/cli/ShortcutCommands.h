#pragma once

#include <QStringList>

namespace tidewell {

struct AppContext;

namespace cli {

// shortcuts list [--json] | set COMMAND KEY [--json] | reset [COMMAND]: the
// keys of the main window's commands, kept where the Keyboard Shortcuts
// window keeps them and refused in the same cases (a key another command
// has, a command or key the program does not know).
int runShortcuts(AppContext& context, const QStringList& args);

}  // namespace cli
}  // namespace tidewell
