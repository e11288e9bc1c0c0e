#pragma once

#include <QWidget>

// The outline that shows where the keyboard is: drawn over a part of its parent, above the
// parent's other children, and letting the mouse through. It shows only while the focus came
// from the keyboard, so a mouse user never sees it.
class TFocusMark : public QWidget {
  Q_OBJECT

public:
  explicit TFocusMark(QWidget* aParent);

  // Outlines aArea of the parent; an empty area hides the mark.
  void ShowAt(const QRect& aArea);

  // The focus came by a key: Tab, Shift+Tab or a shortcut.
  static bool IsKeyboardReason(Qt::FocusReason aReason);

protected:
  void paintEvent(QPaintEvent* aEvent) override;
};
