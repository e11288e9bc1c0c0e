#pragma once

#include <QWidget>

// The program's one window.
class TFormMain : public QWidget {
  Q_OBJECT

public:
  static constexpr QSize ClientSize{1200, 600};
  static constexpr QSize MinimumClientSize{750, 550};

  explicit TFormMain(QWidget* aParent = nullptr);

  // Places the window in the middle of the screen it is on.
  void CenterOnScreen();
};
