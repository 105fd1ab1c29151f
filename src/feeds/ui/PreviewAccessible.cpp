/*
 * Gives screen readers a text interface over a PreviewBrowser. install registers the factory once,
 * and the factory wraps only a QTextEdit whose class is PreviewBrowser, reporting it as a
 * read-only, multiline document. Every offset the methods take or give is a position in the edit's
 * QTextDocument, read against its plain text. Caret and selection changes go through the edit's
 * own text cursor, so the widget shows them. Only one selection, index 0, ever exists.
 */
#include "feeds/ui/PreviewAccessible.h"

#include "feeds/ui/PreviewBrowser.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace tidewell {

namespace {

// A null answer for any other class leaves the object to Qt's other factories and its own
// interfaces.
QAccessibleInterface* previewFactory(const QString& className, QObject* object) {
  if (className != QLatin1String(PreviewBrowser::staticMetaObject.className())) return nullptr;
  auto* edit = qobject_cast<QTextEdit*>(object);
  return edit ? new PreviewAccessible(edit) : nullptr;
}

}  // namespace

PreviewAccessible::PreviewAccessible(QTextEdit* edit) : QAccessibleWidget(edit, QAccessible::Document) {}

void PreviewAccessible::install() {
  // The function-local static runs the lambda once, so creating several previews never registers
  // the factory twice.
  static const bool installed = [] {
    QAccessible::installFactory(previewFactory);
    return true;
  }();
  (void)installed;
}

// The constructor takes only a QTextEdit, so the widget is always one.
QTextEdit* PreviewAccessible::edit() const { return static_cast<QTextEdit*>(widget()); }

// Positions in the document and in its plain text are the same: each block
// ends in one separator, each picture is one character.
QString PreviewAccessible::plainText() const { return edit()->document()->toPlainText(); }

QAccessible::State PreviewAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.readOnly = true;
  state.multiLine = true;
  state.selectableText = true;
  return state;
}

void* PreviewAccessible::interface_cast(QAccessible::InterfaceType type) {
  // A reader reaches the text methods only by asking for the text interface through
  // interface_cast.
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

void PreviewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  const QTextCursor cursor = edit()->textCursor();
  if (selectionIndex != 0 || !cursor.hasSelection()) return;
  *startOffset = cursor.selectionStart();
  *endOffset = cursor.selectionEnd();
}

int PreviewAccessible::selectionCount() const { return edit()->textCursor().hasSelection() ? 1 : 0; }

void PreviewAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void PreviewAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex != 0) return;
  QTextCursor cursor = edit()->textCursor();
  cursor.clearSelection();
  edit()->setTextCursor(cursor);
}

void PreviewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0) return;
  // Offsets are clamped to the range 0 to characterCount(). With 120 characters, setSelection(0,
  // -5, 500) selects 0 to 120.
  const int last = characterCount();
  QTextCursor cursor = edit()->textCursor();
  cursor.setPosition(qBound(0, startOffset, last));
  cursor.setPosition(qBound(0, endOffset, last), QTextCursor::KeepAnchor);
  edit()->setTextCursor(cursor);
}

int PreviewAccessible::cursorPosition() const { return edit()->textCursor().position(); }

void PreviewAccessible::setCursorPosition(int position) {
  QTextCursor cursor = edit()->textCursor();
  cursor.setPosition(qBound(0, position, characterCount()));
  edit()->setTextCursor(cursor);
}

QString PreviewAccessible::text(int startOffset, int endOffset) const {
  const QString all = plainText();
  // An end that is negative or too large means the end of the text. With 50 characters, text(10,
  // -1) gives the 40 characters from 10 on, and a start at or past the end gives nothing.
  if (endOffset < 0 || endOffset > all.size()) endOffset = static_cast<int>(all.size());
  if (startOffset < 0 || startOffset >= endOffset) return {};
  return all.mid(startOffset, endOffset - startOffset);
}

int PreviewAccessible::characterCount() const { return static_cast<int>(plainText().size()); }

QRect PreviewAccessible::characterRect(int offset) const {
  QTextCursor cursor(edit()->document());
  cursor.setPosition(qBound(0, offset, characterCount()));
  QRect shown = edit()->cursorRect(cursor);
  // cursorRect is only the caret's thin line, so it is widened to the font's average character
  // width, at least 1. It is then mapped from the viewport to screen coordinates.
  shown.setWidth(qMax(1, edit()->fontMetrics().averageCharWidth()));
  return QRect(edit()->viewport()->mapToGlobal(shown.topLeft()), shown.size());
}

int PreviewAccessible::offsetAtPoint(const QPoint& point) const {
  return edit()->cursorForPosition(edit()->viewport()->mapFromGlobal(point)).position();
}

void PreviewAccessible::scrollToSubstring(int startIndex, int endIndex) {
  setSelection(0, startIndex, endIndex);
  edit()->ensureCursorVisible();
}

// No formatting is reported: an empty string, with the range collapsed onto the offset.
QString PreviewAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = offset;
  return {};
}

}  // namespace tidewell
