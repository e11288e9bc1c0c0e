#pragma once

// What the list tests share: a window side that records what the rows ask of it, a catcher of
// the addresses the rows open, and clicks on the parts of a shown row.

#include "address_catcher.h"
#include "ui/controls/control.h"
#include "ui/lists/list_box.h"
#include "ui/lists/list_host.h"
#include "ui/lists/update_and_history_rows.h"

#include <QTest>

class TRecordingHost : public IListHost {
public:
  TRecordingHost() { SetListHost(this); }
  ~TRecordingHost() override { SetListHost(nullptr); }

  void RefreshUI() override { ++Refreshes; }
  void ShowUpdateDetails(const QString& aId) override { Details.append(aId); }
  int AddLogLine(const QString& aMessage) override {
    LogLines.append(aMessage);
    return int(LogLines.size()) - 1;
  }

  int Refreshes = 0;
  QStringList Details;
  QStringList LogLines;
};

// A list shown at the width the window gives it, tall enough for a few rows.
inline std::unique_ptr<TListBox> ShownList() {
  auto lList = std::make_unique<TListBox>();
  lList->resize(800, 600);
  lList->show();
  return lList;
}

// Clicks a part of a row in view, as the user does.
inline void ClickPart(TListBox* aList, const TListBoxItem* aItem, const QString& aPart) {
  QWidget* lRow = aList->ItemWidget(aItem);
  QVERIFY2(lRow, qPrintable(aItem->TagString()));
  auto* lPart = lRow->findChild<TControl*>(aPart);
  QVERIFY2(lPart && lPart->isVisible(), qPrintable(aPart));
  QTest::mouseClick(lPart, Qt::LeftButton, {}, lPart->rect().center());
}
