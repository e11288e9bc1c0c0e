#pragma once

#include "form_main_fixture.h"
#include "update_numbers.h"
#include "user_input.h"

#include "ui/controls/button_control.h"
#include "ui/controls/check_box_control.h"
#include "ui/controls/icon_control.h"
#include "ui/lists/list_box.h"
#include "ui/lists/update_and_history_rows.h"
#include "ui/panels/frame_side_panel.h"

#include <QJsonArray>
#include <QMap>
#include <QPointer>
#include <QTest>

inline TButton_* Button(TFormMain& aForm, const QString& aName) {
  return aForm.findChild<TButton_*>(aName);
}

inline TCheckBox_* CheckBox(TFormMain& aForm, const QString& aName) {
  return aForm.findChild<TCheckBox_*>(aName);
}

// The panels of the window that have slid in and are not closing.
inline QList<TFrameSidePanel*> ShownPanels(TFormMain& aForm) {
  QList<TFrameSidePanel*> lShown;
  for (auto* lPanel : aForm.LayoutForm->findChildren<TFrameSidePanel*>(Qt::FindDirectChildrenOnly))
    if (lPanel->IsShowed() && !lPanel->IsClosing())
      lShown << lPanel;
  return lShown;
}

// Clicks the check box of a row in view, as the user ticks or unticks it.
inline void UserTick(TListBox* aListBox, TListBoxItem* aItem) {
  QWidget* lRow = aListBox->ItemWidget(aItem);
  QVERIFY2(lRow, "the row is not in view");
  UserClick(lRow->findChild<QWidget*>(QStringLiteral("checkbox")));
}

// A window on tests/data/window.json, its three update lists filled by a search: four updates to
// install (A and B under "Security Updates", C and D under "Updates"; B is the one Windows Update
// would not select), E installed, F hidden.
class TWindow : public TFormMainFixture {
public:
  // aArguments is the program's command line, its own path first.
  explicit TWindow(const QJsonObject& aChanges = {},
                   const QStringList& aArguments = {QStringLiteral("corvalle")})
      : TFormMainFixture(aChanges, QStringLiteral("window.json"), aArguments) {}

  // Searches through the window's search command, as a click does.
  bool Search() {
    TFormMain& lForm = Form();
    UserClick(lForm.IconSearch);
    return QTest::qWaitFor([&lForm] { return lForm.LayoutStatus->isHidden(); }, 10000) &&
           LogMessages().last().endsWith(QStringLiteral(" Succeeded"));
  }

  // The agent's update of that number, from the window's last search.
  std::shared_ptr<IUpdate5> Update(int aUpdate) {
    return Form().Engine().Update({UpdateId(aUpdate)});
  }

  TListBoxItem* Item(TListBox* aListBox, int aUpdate) {
    return FindItem(aListBox, UpdateId(aUpdate));
  }

  // Ticks the updates' rows in the shown list by clicking their check boxes.
  void Tick(const QList<int>& aUpdates) {
    TListBox* lListBox = Form().ShownListBox();
    for (const int lUpdate : aUpdates) {
      TListBoxItem* lItem = Item(lListBox, lUpdate);
      if (!lItem->IsChecked())
        UserTick(lListBox, lItem);
    }
  }

  // Those of the controls whose enabled state the rows and the list decide that are enabled.
  QStringList EnabledCommands() {
    static const QStringList sCommands{"IconSearch",          "IconDownload", "IconInstall",
                                       "IconUninstall",       "IconShowHide", "CheckBoxSelectAll",
                                       "CheckBoxSelectedByWU"};
    QStringList lEnabled;
    for (const QString& lName : sCommands)
      if (Form().findChild<QWidget*>(lName)->isEnabled())
        lEnabled << lName;
    return lEnabled;
  }

  // Declines, with its Cancel button, the offer to start again as an administrator that a window
  // without an administrator's rights opens with.
  void DeclineElevation() {
    QPointer<TFrameSidePanel> lPanel;
    QVERIFY(QTest::qWaitFor(
        [&] {
          for (TFrameSidePanel* lShown : ShownPanels(Form()))
            if (Tag(lShown) == sptElevation)
              lPanel = lShown;
          return !lPanel.isNull();
        },
        10000));
    UserClick(lPanel->findChild<QWidget*>(QStringLiteral("ButtonCancel")));
    QVERIFY(QTest::qWaitFor([&lPanel] { return lPanel.isNull(); }, 10000));
  }

  // The collection of the updates with these numbers, in this order.
  std::shared_ptr<IUpdateCollection> Collection(const QList<int>& aUpdates) {
    auto lCollection =
        QueryInterface<IUpdateCollection>(Platform().CreateObject(AgentClass::UpdateColl));
    for (const int lUpdate : aUpdates)
      lCollection->Add(Update(lUpdate));
    return lCollection;
  }
};
