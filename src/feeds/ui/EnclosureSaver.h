#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QProgressDialog;
class QWidget;

namespace tidewell {

struct AppContext;
class EnclosureDownload;

// "Download enclosure": asks where to save the item's enclosure, downloads it
// there with a progress box whose Cancel stops it, and says how it ended.
// The download runs beside every window, never inside a wait of its own: the
// saver lives under the window that started it, reports finished() after its
// message and then removes itself (closing that window stops it).
class EnclosureSaver : public QObject {
  Q_OBJECT

 public:
  // The running saver, or null when the user chose no file.
  static EnclosureSaver* save(AppContext& context, QWidget* parent, QNetworkAccessManager* manager, const QString& url);

 signals:
  void finished();

 private:
  EnclosureSaver(AppContext& context, QWidget* parent, QNetworkAccessManager* manager, QString title, QString target);
  void onFinished(const QString& error);

  AppContext& context_;
  EnclosureDownload* download_;
  QProgressDialog* progress_;
  QString title_;
  QString target_;
};

}  // namespace tidewell
