#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <functional>

// What a user does to a shown window, done the way the user does it. A click goes to the window
// at the control's centre and reaches whatever lies there, so a command whose handler is not
// bound to its control, or is bound to another, and a control that is hidden, covered or
// disabled, do nothing, and the test that clicks fails.

inline void UserClick(QWidget* aControl) {
  QVERIFY2(aControl, "no such control");
  QVERIFY2(aControl->isVisible(), qPrintable(aControl->objectName() + " is not shown"));
  QWidget* lWindow = aControl->window();
  const QPoint lCentre = aControl->mapTo(lWindow, aControl->rect().center());
  QTest::mouseClick(lWindow->windowHandle(), Qt::LeftButton, Qt::NoModifier, lCentre);
}

// Picks an entry of a drop-down list from the keyboard: F4 opens the list, the arrow keys move
// through it, Enter chooses. The entries passed on the way are not chosen.
inline void UserChoose(QComboBox* aBox, int aIndex) {
  QVERIFY2(aBox->isEnabled(), qPrintable(aBox->objectName() + " is disabled"));
  QVERIFY(aIndex >= 0 && aIndex < aBox->count());
  aBox->setFocus();
  QTest::keyClick(aBox, Qt::Key_F4);
  QAbstractItemView* lList = aBox->view();
  QTRY_VERIFY(lList->isVisible());
  while (lList->currentIndex().row() != aIndex) {
    const int lBefore = lList->currentIndex().row();
    QTest::keyClick(lList, lBefore < aIndex ? Qt::Key_Down : Qt::Key_Up);
    QVERIFY2(lList->currentIndex().row() != lBefore, "the entry can't be reached");
  }
  QTest::keyClick(lList, Qt::Key_Return);
  QTRY_VERIFY(!lList->isVisible());
}

// Replaces the text of a field by typing: the old text selected, then the new keys.
inline void UserType(QWidget* aField, const QString& aText) {
  aField->setFocus();
  QTest::keyClick(aField, Qt::Key_A, Qt::ControlModifier);
  if (aText.isEmpty())
    QTest::keyClick(aField, Qt::Key_Delete);
  else
    QTest::keyClicks(aField, aText);
}

// Rests the mouse on the control until its tip shows, as a user does to read a text that is cut
// short; answers the tip, or nothing when none shows. A tip still shown from before is gone
// first.
inline QString UserHoverTip(QWidget* aControl) {
  QToolTip::hideText();
  if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
    return QStringLiteral("(an earlier tip stays shown)");
  QWidget* lWindow = aControl->window();
  const QPoint lCentre = aControl->mapTo(lWindow, aControl->rect().center());
  QWidget* lTarget = lWindow->childAt(lCentre);
  if (!lTarget)
    lTarget = lWindow;
  QHelpEvent lRest(QEvent::ToolTip, lTarget->mapFrom(lWindow, lCentre),
                   lWindow->mapToGlobal(lCentre));
  QApplication::sendEvent(lTarget, &lRest);
  if (!QToolTip::isVisible())
    return QString();
  // What the tip shows: a tip reads a text that looks like markup as markup.
  const QString lTip = QToolTip::text();
  return Qt::mightBeRichText(lTip) ? QTextDocumentFragment::fromHtml(lTip).toPlainText() : lTip;
}

// Asks for the control's menu as a right-click does: the control gets the window system's menu
// request at its centre. (A real press would open the menu and wait in it with the button
// still held, so that the clicks that answer the menu went to the pressed window.)
inline void UserRightClick(QWidget* aControl) {
  QVERIFY2(aControl->isVisible(), qPrintable(aControl->objectName() + " is not shown"));
  QWidget* lWindow = aControl->window();
  const QPoint lCentre = aControl->mapTo(lWindow, aControl->rect().center());
  QWidget* lTarget = lWindow->childAt(lCentre);
  QVERIFY(lTarget);
  QContextMenuEvent lRequest(QContextMenuEvent::Mouse, lTarget->mapFrom(lWindow, lCentre),
                             lWindow->mapToGlobal(lCentre));
  QApplication::sendEvent(lTarget, &lRequest);
}

// Does aStep as soon as a window of the kind TWindow is up: a menu or dialog that the program
// opens and waits on, which the user then answers. Set it up before what opens the window.
template <class TWindow> void WhenShown(const std::function<void(TWindow*)>& aStep) {
  auto* lWatch = new QTimer(QCoreApplication::instance());
  QObject::connect(lWatch, &QTimer::timeout, [lWatch, aStep] {
    QWidget* lUp = QApplication::activePopupWidget();
    if (!lUp)
      lUp = QApplication::activeModalWidget();
    auto* lWindow = qobject_cast<TWindow*>(lUp);
    if (!lWindow || !lWindow->isVisible())
      return;
    lWatch->stop();
    lWatch->deleteLater();
    aStep(lWindow);
  });
  lWatch->start(10);
}

// Clicks the entry of an open menu that reads aText.
inline void UserChooseEntry(QMenu* aMenu, const QString& aText) {
  for (QAction* lAction : aMenu->actions()) {
    if (lAction->text() == aText) {
      QVERIFY2(lAction->isEnabled(), qPrintable(aText + " is disabled"));
      QTest::mouseClick(aMenu, Qt::LeftButton, Qt::NoModifier,
                        aMenu->actionGeometry(lAction).center());
      return;
    }
  }
  QFAIL(qPrintable("no entry " + aText));
}

// Pastes the file's path into a file dialog's name box and clicks the button that accepts it.
// (Typed key by key, the dialog would complete and open each folder of the path on the way.)
inline void UserNameFile(QFileDialog* aDialog, const QString& aPath) {
  auto* lName = aDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  auto* lButtons = aDialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  QVERIFY2(lName && lButtons, "the dialog has no name box or no buttons");
  QVERIFY(QTest::qWaitForWindowExposed(aDialog));
  QGuiApplication::clipboard()->setText(aPath);
  lName->setFocus();
  QTest::keyClick(lName, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(lName, Qt::Key_V, Qt::ControlModifier);
  for (QAbstractButton* lButton : lButtons->buttons()) {
    if (lButtons->buttonRole(lButton) == QDialogButtonBox::AcceptRole) {
      UserClick(lButton);
      return;
    }
  }
  QFAIL("the dialog has no button that accepts");
}

// Presses a key as the keyboard does: it goes to the control of the window that has the focus,
// or to the window while none has it.
inline void UserPress(QWidget* aWindow, Qt::Key aKey,
                      Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
  QWidget* lFocus = aWindow->focusWidget();
  QTest::keyClick(lFocus ? lFocus : aWindow, aKey, aModifiers);
}

// Presses Tab until the control has the focus; fails when Tab has gone round the window without
// reaching it.
inline void UserTabTo(QWidget* aControl) {
  QVERIFY2(aControl, "no such control");
  QWidget* lWindow = aControl->window();
  for (int lPresses = 0; lPresses < 100 && lWindow->focusWidget() != aControl; ++lPresses)
    UserPress(lWindow, Qt::Key_Tab);
  QVERIFY2(lWindow->focusWidget() == aControl,
           qPrintable("Tab does not reach " + aControl->objectName()));
}
