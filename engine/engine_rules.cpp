// The rules kept in the rules file, applied after each search: a hiding rule hides the updates to
// install it matches, as a user's hide would, with a line naming it; any rule keeps the updates
// it matches out of "select all". The first enabled rule in the file's order that matches an
// update is the one that acts on it.

#include "update_engine.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "texts/update_texts.h"

namespace {

// The agent's reads may throw.
TRuleSubject RuleSubjectOf(const std::shared_ptr<IUpdate>& aUpdate) {
  return {.Title = GetUpdateTitle(aUpdate),
          .Kbs = GetKBArticleList(aUpdate),
          .Categories = GetCategoryNames(aUpdate),
          .Driver = aUpdate->Type() == utDriver,
          .Optional = !aUpdate->AutoSelectOnWebSites() || aUpdate->BrowseOnly(),
          .Released = aUpdate->LastDeploymentChangeTime()};
}

} // namespace

void TUpdateEngine::LoadRules() {
  if (!FRules.Load())
    FLog.Add(FRules.LoadProblem());
}

void TUpdateEngine::SetRulesIgnored(bool aIgnored) {
  FRulesIgnored = aIgnored;
  CompileRules();
}

// Each pattern is compiled once per change of the rules, not per search.
void TUpdateEngine::CompileRules() {
  FRuleMatches.clear();
  FRuleMatcher = FRulesIgnored ? TRuleMatcher() : TRuleMatcher(FRules.Rules());
  MatchRules();
}

QString TUpdateEngine::RuleKeepingOut(const TUpdateId& aId) const {
  const auto lFound = FRuleMatches.find(aId.Value);
  return lFound == FRuleMatches.end() ? QString() : lFound->second->Name;
}

// Matched anew whenever the rules change, so that "select all" follows them at once. An agent
// that fails to describe an update ends the matching with its line: the updates matched so far
// keep their rule.
void TUpdateEngine::MatchRules() {
  FRuleMatches.clear();
  if (FRuleMatcher.IsEmpty() || FListsContent != lcSearchResult)
    return;
  const QDateTime lNow = QDateTime::currentDateTimeUtc();
  RunLogged([&] {
    const std::shared_ptr<IUpdateCollection> lUpdates =
        FAgent.GetUpdateCollection(uctWindowsUpdate);
    const std::shared_ptr<IUpdateCollection> lHidden = FAgent.GetUpdateCollection(uctHidden);
    for (const auto& lCollection : {lUpdates, lHidden})
      for (int i = 0; lCollection && i < lCollection->Count(); ++i) {
        const std::shared_ptr<IUpdate> lUpdate = lCollection->Item(i);
        if (lUpdate->IsInstalled())
          continue;
        if (const TUpdateRule* lRule = FRuleMatcher.FirstMatch(RuleSubjectOf(lUpdate), lNow))
          FRuleMatches[GetUpdateId(lUpdate)] = lRule;
      }
  });
}

// Only updates to install are hidden: one the user or a rule hid already keeps its flag.
void TUpdateEngine::ApplyRules() {
  if (FRuleMatches.empty())
    return;
  struct TToHide {
    std::shared_ptr<IUpdate> Update;
    QString Id;
    QString Rule;
  };
  std::vector<TToHide> lToHide;
  RunLogged([&] {
    const std::shared_ptr<IUpdateCollection> lUpdates =
        FAgent.GetUpdateCollection(uctWindowsUpdate);
    for (int i = 0; lUpdates && i < lUpdates->Count(); ++i) {
      const std::shared_ptr<IUpdate> lUpdate = lUpdates->Item(i);
      const QString lId = GetUpdateId(lUpdate);
      const auto lMatch = FRuleMatches.find(lId);
      if (lMatch != FRuleMatches.end() && lMatch->second->Action == TRuleAction::Hide)
        lToHide.push_back({lUpdate, lId, lMatch->second->Name});
    }
  });
  for (const TToHide& lUpdate : lToHide)
    if (FRulesPreview || StoreHidden(lUpdate.Update, true, lUpdate.Rule))
      FHiddenByRules[lUpdate.Id] = lUpdate.Rule;
}
