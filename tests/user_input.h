#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QWidget>
#include <QWindow>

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
