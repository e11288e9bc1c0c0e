#include "form_main.h"

#include <QScreen>

TFormMain::TFormMain(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("FormMain"));
  setWindowTitle(QStringLiteral("Corvalle"));
  setMinimumSize(MinimumClientSize);
  resize(ClientSize);
}

void TFormMain::CenterOnScreen() {
  if (const QScreen* lScreen = screen()) {
    QRect lFrame = frameGeometry();
    lFrame.moveCenter(lScreen->availableGeometry().center());
    move(lFrame.topLeft());
  }
}
