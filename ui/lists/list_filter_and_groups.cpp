// The filter, the group state and the card shape of the lists.

#include "update_and_history_rows.h"

#include "item_parts.h"
#include "list_rows.h"
#include "ui/controls/card_rectangle.h"
#include "ui/lists/item_data_keys.h"
#include "ui/lists/item_templates.h"

#include <QLocale>

#include <algorithm>

namespace {

// The gap above every card but the first.
constexpr qreal CardGap = 14;

// The shown texts the filter looks in, by template, as the numbers of their names.
class TFilterFields {
public:
  TFilterFields()
      : FUpdate(Numbers({ItemPart::TitleText, ItemPart::CategoryText, ItemPart::KBText,
                         ItemPart::StatusText, ItemPart::DateText, ItemPart::SizeText})),
        FHistory(Numbers({ItemPart::TitleText, ItemPart::CategoryText, ItemPart::StatusText,
                          ItemPart::DateText, ItemPart::ClientApplicationIdText})) {}

  const std::vector<int>& Of(const QString& aStyleLookup) const {
    if (aStyleLookup == item_update_style)
      return FUpdate;
    if (aStyleLookup == item_history_style)
      return FHistory;
    return FNone;
  }

private:
  static std::vector<int> Numbers(std::initializer_list<QString> aNames) {
    std::vector<int> lNumbers;
    for (const QString& lName : aNames)
      lNumbers.push_back(TListBoxItem::NameNumber(lName));
    return lNumbers;
  }

  std::vector<int> FUpdate;
  std::vector<int> FHistory;
  std::vector<int> FNone;
};

char16_t AsciiLower(char16_t aChar) {
  return aChar >= u'A' && aChar <= u'Z' ? aChar + (u'a' - u'A') : aChar;
}

char16_t AsciiUpper(char16_t aChar) {
  return aChar >= u'a' && aChar <= u'z' ? aChar - (u'a' - u'A') : aChar;
}

// Without an early way out, so that the compiler can look at many characters at once.
bool IsAscii(QStringView aText) {
  char16_t lBits = 0;
  for (QChar lChar : aText)
    lBits |= lChar.unicode();
  return lBits < 0x80;
}

bool MatchesAt(QStringView aText, qsizetype aStart, QStringView aLoweredNeedle) {
  for (qsizetype i = 0; i < aLoweredNeedle.size(); ++i) {
    if (AsciiLower(aText[aStart + i].unicode()) != aLoweredNeedle[i].unicode())
      return false;
  }
  return true;
}

enum class TAsciiSearch { Found, NotFound, NotAscii };

// Looks for the lowered ASCII aNeedle in aText, lowering its A-Z alike; only where it isn't
// found in a text that isn't plain ASCII does the locale's lowering have to decide. Found in
// such a text is found all the same: the locale lowers a run of ASCII as we do. The places to
// try are those of the needle's first letter in either case, which Qt finds many at a time.
TAsciiSearch SearchAscii(QStringView aText, QStringView aNeedle) {
  const QChar lLower(aNeedle[0]);
  const QChar lUpper(AsciiUpper(lLower.unicode()));
  const qsizetype lLastStart = aText.size() - aNeedle.size();
  qsizetype lNextLower = aText.indexOf(lLower);
  qsizetype lNextUpper = lUpper == lLower ? -1 : aText.indexOf(lUpper);
  while (lNextLower >= 0 || lNextUpper >= 0) {
    const bool lLowerFirst = lNextUpper < 0 || (lNextLower >= 0 && lNextLower < lNextUpper);
    const qsizetype lStart = lLowerFirst ? lNextLower : lNextUpper;
    if (lStart > lLastStart)
      break;
    if (MatchesAt(aText, lStart, aNeedle))
      return TAsciiSearch::Found;
    if (lLowerFirst)
      lNextLower = aText.indexOf(lLower, lStart + 1);
    else
      lNextUpper = aText.indexOf(lUpper, lStart + 1);
  }
  return IsAscii(aText) ? TAsciiSearch::NotFound : TAsciiSearch::NotAscii;
}

// The filter text lowered once, and found in a row's texts lowered alike. Lowering by the
// user's locale allocates and runs the locale's rules for every text, and the filter runs over
// every row on every keystroke; for plain ASCII the rules come down to A-Z becoming a-z, except
// in the languages that lower I to a dotless i.
class TFilterText {
public:
  explicit TFilterText(const QString& aFilter)
      : FLowered(FLocale.toLower(aFilter)),
        FAscii(IsAscii(FLowered) && FLocale.language() != QLocale::Turkish &&
               FLocale.language() != QLocale::Azerbaijani) {}

  bool FoundIn(const QString& aText) const {
    if (FAscii) {
      const TAsciiSearch lSearch = SearchAscii(aText, FLowered);
      if (lSearch != TAsciiSearch::NotAscii)
        return lSearch == TAsciiSearch::Found;
    }
    return FLocale.toLower(aText).contains(FLowered);
  }

  // An empty filter matches nothing by this test.
  bool Matches(const TListBoxItem& aItem) const {
    if (FLowered.isEmpty())
      return false;
    const std::vector<int>& lFields = FFields.Of(aItem.StyleLookup());
    return std::any_of(lFields.begin(), lFields.end(),
                       [&](int aField) { return FoundIn(aItem.Data(aField).toString()); });
  }

private:
  // Read when the filter is made: a name no row has yet may be given later.
  TFilterFields FFields;
  QLocale FLocale;
  QString FLowered;
  bool FAscii;
};

// A group header's place and that of its group's last row, of either kind.
struct TGroupExtent {
  int Header;
  int Last;
};

// The groups of the list in one pass: a refresh goes over them several times.
std::vector<TGroupExtent> GroupExtents(TListBox* aListBox) {
  std::vector<TGroupExtent> lGroups;
  for (int i = 0; i < aListBox->Count(); ++i) {
    if (IsGroupHeader(*aListBox->ItemByIndex(i)))
      lGroups.push_back({i, GroupLastIndex(aListBox, i)});
  }
  return lGroups;
}

// Collapsed members still count and still decide the tick: collapsing hides, it doesn't filter.
void RefreshGroupState(TListBox* aListBox, const std::vector<TGroupExtent>& aGroups) {
  for (const TGroupExtent& lGroup : aGroups) {
    TListBoxItem& lHeader = *aListBox->ItemByIndex(lGroup.Header);
    lHeader.SetVisible(!lHeader.IsFiltered());
    const bool lExpanded = lHeader.Data(item_group_expanded).toBool();
    int lCount = 0;
    bool lAllChecked = true;
    for (int i = lGroup.Header + 1; i <= lGroup.Last; ++i) {
      TListBoxItem* lMember = aListBox->ItemByIndex(i);
      const bool lFiltered = lMember->IsFiltered();
      lMember->SetVisible(!lFiltered && lExpanded);
      if (lFiltered)
        continue;
      if (lMember->StyleLookup() == item_update_style) {
        ++lCount;
        lAllChecked = lAllChecked && lMember->IsChecked();
      } else if (lMember->StyleLookup() == item_history_style) {
        ++lCount;
      }
    }
    UpdateData(lHeader, ItemPart::CountText, QString::number(lCount));
    if (lHeader.StyleLookup() == item_update_group_style)
      SetRowChecked(lHeader, lAllChecked);
  }
}

// Invisible rows keep their corners; rows outside any group are never touched.
void RefreshCardShape(TListBox* aListBox, const std::vector<TGroupExtent>& aGroups) {
  static const QVariant sMiddle = QVariant::fromValue(TCorners());
  static const QVariant sBottom = QVariant::fromValue(TCorners(cBottomLeft | cBottomRight));
  static const QVariant sTop = QVariant::fromValue(TCorners(cTopLeft | cTopRight));
  static const QVariant sAlone =
      QVariant::fromValue(TCorners(cTopLeft | cTopRight | cBottomLeft | cBottomRight));
  bool lFirst = true;
  for (const TGroupExtent& lGroup : aGroups) {
    TListBoxItem& lHeader = *aListBox->ItemByIndex(lGroup.Header);
    if (!lHeader.Visible())
      continue;
    lHeader.SetTopMargin(lFirst ? 0 : CardGap);
    lFirst = false;
    TListBoxItem* lLastVisible = nullptr;
    for (int i = lGroup.Header + 1; i <= lGroup.Last; ++i) {
      TListBoxItem* lMember = aListBox->ItemByIndex(i);
      if (!lMember->Visible())
        continue;
      if (lLastVisible)
        UpdateData(*lLastVisible, ItemPart::BackgroundCorners, sMiddle);
      lLastVisible = lMember;
    }
    if (lLastVisible)
      UpdateData(*lLastVisible, ItemPart::BackgroundCorners, sBottom);
    UpdateData(lHeader, ItemPart::BackgroundCorners, lLastVisible ? sTop : sAlone);
  }
}

void RefreshGroups(TListBox* aListBox, const std::vector<TGroupExtent>& aGroups) {
  aListBox->BeginUpdate();
  RefreshGroupState(aListBox, aGroups);
  RefreshCardShape(aListBox, aGroups);
  aListBox->EndUpdate();
}

} // namespace

bool ItemMatchesFilter(const QString& aFilter, const TListBoxItem* aItem) {
  return TFilterText(aFilter).Matches(*aItem);
}

void ApplyFilter(TListBox* aListBox, const QString& aFilter) {
  const TFilterText lFilter(aFilter);
  const std::vector<TGroupExtent> lGroups = GroupExtents(aListBox);
  for (const TGroupExtent& lGroup : lGroups) {
    bool lAllFiltered = true;
    for (int i = lGroup.Header + 1; i <= lGroup.Last; ++i) {
      TListBoxItem* lMember = aListBox->ItemByIndex(i);
      const bool lMatches = aFilter.isEmpty() || lFilter.Matches(*lMember);
      lMember->SetIsFiltered(!lMatches);
      lAllFiltered = lAllFiltered && !lMatches;
    }
    aListBox->ItemByIndex(lGroup.Header)->SetIsFiltered(lAllFiltered);
  }
  RefreshGroups(aListBox, lGroups);
  if (IListHost* lHost = ListHost())
    lHost->RefreshUI();
}

void RefreshGroups(TListBox* aListBox) {
  RefreshGroups(aListBox, GroupExtents(aListBox));
}

int GetHistoryGroupLastIndex(TListBox* aListBox, int aHeaderIndex, const QString& aStyleLookup) {
  if (aHeaderIndex < 0 || aHeaderIndex >= aListBox->Count())
    return -1;
  int lLast = aHeaderIndex;
  while (lLast + 1 < aListBox->Count() &&
         aListBox->ItemByIndex(lLast + 1)->StyleLookup() == aStyleLookup)
    ++lLast;
  return lLast;
}
