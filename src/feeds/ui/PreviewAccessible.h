#pragma once

#include <QAccessibleWidget>

class QTextEdit;

namespace tidewell {

// What a screen reader sees of the preview: a read-only document (not a
// label, as Qt shows a read-only text box) with its text, its caret and its
// selection, so the reader can go through the item line by line.
class PreviewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit PreviewAccessible(QTextEdit* edit);

  // Puts the preview's interface before Qt's own (once per program).
  static void install();

  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  using QAccessibleWidget::text;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

 private:
  QTextEdit* edit() const;
  QString plainText() const;
};

}  // namespace tidewell
