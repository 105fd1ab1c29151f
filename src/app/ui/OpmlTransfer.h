#pragma once

#include "core/Result.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace tidewell {

struct AppContext;
class OpmlImporter;
class Platform;
struct OpmlImportReport;

// File → Import OPML... and Export OPML...: the command line's import and
// export, with the window's file choice, a cancellable progress window while
// the feeds are checked, and a summary through the user messages. The import
// never waits inside the window: the feeds are checked while every window
// goes on, and importFinished() follows.
class OpmlTransfer : public QObject {
  Q_OBJECT

 public:
  OpmlTransfer(AppContext& context, QWidget& window, Platform& platform);

  // Asks for a list and starts its import; false when none was started (no
  // list chosen, an unreadable list, an import already running).
  bool importOpml();
  void exportOpml();

 signals:
  // The progress window is up while the feeds are checked.
  void progressShown(QProgressDialog* progress);
  // An import ended and its summary was shown; added: feeds were added (the
  // tree needs reloading).
  void importFinished(bool added);
  // After importFinished: the feeds the import added (the tree shows them).
  void feedsAdded(const QStringList& feedIds);

 private:
  QString text(const char* key) const;
  void onImported(const Result<OpmlImportReport>& report);

  AppContext& context_;
  QWidget& window_;
  Platform& platform_;
  OpmlImporter* importer_;
  QPointer<QProgressDialog> progress_;
};

}  // namespace tidewell
