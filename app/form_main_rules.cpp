// The rules in the window: their panel, the update rows' menu that proposes one, and the marks
// by which "Select all" leaves out the updates a rule keeps out of it.

#include "form_main.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "rules/rule_book.h"
#include "texts/update_texts.h"
#include "ui/lists/item_data_keys.h"
#include "ui/lists/item_templates.h"
#include "ui/lists/list_box.h"
#include "ui/lists/list_rows.h"
#include "ui/panels/frame_panel_rules.h"
#include "ui/panels/frame_side_panel.h"

#include <QMenu>

void TFormMain::IconRulesClick(QObject*) {
  ShowRulesPanel(nullptr);
}

void TFormMain::ShowRulesPanel(const TUpdateRule* aProposal) {
  TFrameSidePanel* lPanel = ShowSidePanel(sptRules, nullptr);
  if (aProposal)
    static_cast<TFramePanelRules*>(lPanel->Content())->Propose(*aProposal);
}

// Only an update's own row has the menu: not a group's header, nor a file the program fetches.
void TFormMain::ListBoxWindowsUpdateContextMenu(const QPoint& aPosition) {
  const TListBoxItem* lItem = ListBoxWindowsUpdate->ItemAt(aPosition);
  if (!lItem || lItem->StyleLookup() != item_update_style ||
      FEngine.OfferedFile(lItem->TagString()))
    return;
  const QString lId = lItem->TagString();
  QMenu lMenu(this);
  lMenu.setObjectName(QStringLiteral("MenuUpdate"));
  const QAction* lHideLikeThis =
      lMenu.addAction(TLanguage::GetLangValue(txt_Menu_AlwaysHideLikeThis));
  if (lMenu.exec(ListBoxWindowsUpdate->viewport()->mapToGlobal(aPosition)) != lHideLikeThis)
    return;
  RunCommand([&] {
    if (const std::shared_ptr<IUpdate5> lUpdate = FEngine.Update({lId})) {
      const TUpdateRule lRule = RuleLike(GetKBArticleList(lUpdate), lUpdate->Title());
      ShowRulesPanel(&lRule);
    }
  });
}

void TFormMain::RulesChanged() {
  MarkKeptOutRows();
  RefreshUI();
}

void TFormMain::MarkKeptOutRows() {
  for (int i = 0; i < ListBoxWindowsUpdate->Count(); ++i)
    MarkKeptOut(*ListBoxWindowsUpdate->ItemByIndex(i));
}

void TFormMain::MarkKeptOut(TListBoxItem& aItem) {
  if (aItem.StyleLookup() != item_update_style)
    return;
  const bool lKeptOut = !FEngine.RuleKeepingOut({aItem.TagString()}).isEmpty();
  if (lKeptOut || aItem.Data(item_kept_out).isValid())
    UpdateData(aItem, item_kept_out, lKeptOut);
}
