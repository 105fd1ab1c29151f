#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QProgressDialog;
class QWidget;

namespace tidewell {

struct AppContext;
class EnclosureDownload;

// "Download enclosure": asks where to save the item's enclosure, downloads it
// there with a progress box that names the file and shows its size and the
// speed, and says how it ended. The box's Cancel, Escape and its close all
// stop the download, and no part of the file stays. The download runs beside
// every window, never inside a wait of its own: the saver lives under the
// window that started it, reports finished() after its message and then
// removes itself (closing that window stops it).
class EnclosureSaver : public QObject {
  Q_OBJECT

 public:
  // The running saver, or null when the user chose no file.
  static EnclosureSaver* save(AppContext& context, QWidget* parent, QNetworkAccessManager* manager, const QString& url);

  QProgressDialog* progressBox() const { return progress_; }

 signals:
  void finished();

 private:
  EnclosureSaver(AppContext& context, QWidget* parent, QNetworkAccessManager* manager, QString title, QString target);
  void onProgress(qint64 received, qint64 total);
  void onFinished(const QString& error);
  void cancel();

  AppContext& context_;
  EnclosureDownload* download_;
  QProgressDialog* progress_;
  QString title_;
  QString target_;
  QString fileName_;
  QElapsedTimer clock_;
  bool cancelled_ = false;
};

}  // namespace tidewell
