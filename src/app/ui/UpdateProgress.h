#pragma once

#include <QWidget>

class QProgressBar;
class QToolButton;

namespace tidewell {

class clsLanguages;

// The status bar's part of Update All and Update Category: a bar of the
// feeds done so far with a Stop button beside it, shown only while a run
// goes on.
class UpdateProgress : public QWidget {
  Q_OBJECT

 public:
  UpdateProgress(const clsLanguages& languages, QWidget* parent = nullptr);

  void start(int total);
  void step(int done, int total);
  void finish();
  void retranslate();

  QProgressBar* bar() const { return bar_; }
  QToolButton* stopButton() const { return stop_; }

 signals:
  void stopRequested();

 private:
  const clsLanguages& languages_;
  QProgressBar* bar_;
  QToolButton* stop_;
};

}  // namespace tidewell
