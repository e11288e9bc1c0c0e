#include "list_index.h"

#include "item_parts.h"
#include "list_box.h"
#include "ui/lists/item_data_keys.h"
#include "ui/lists/item_templates.h"

#include <algorithm>

namespace {

// The texts the filter looks in, by template, as the numbers of their names.
class TSearchedFields {
public:
  TSearchedFields()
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
      lNumbers.push_back(TListBoxItem::GivenNameNumber(lName));
    return lNumbers;
  }

  std::vector<int> FUpdate;
  std::vector<int> FHistory;
  std::vector<int> FNone;
};

const TSearchedFields& SearchedFields() {
  static const TSearchedFields sFields;
  return sFields;
}

bool IsSearched(const TListBoxItem& aItem, int aName) {
  const std::vector<int>& lFields = SearchedFields().Of(aItem.StyleLookup());
  return std::find(lFields.begin(), lFields.end(), aName) != lFields.end();
}

TRowKind KindOf(const TListBoxItem& aItem) {
  if (aItem.StyleLookup() == item_update_style)
    return TRowKind::rkUpdate;
  if (aItem.StyleLookup() == item_history_style)
    return TRowKind::rkHistory;
  return TRowKind::rkOther;
}

bool AllowsAsciiLowering(const QLocale& aLocale) {
  return aLocale.language() != QLocale::Turkish && aLocale.language() != QLocale::Azerbaijani;
}

// Without an early way out, so that the compiler can look at many characters at once.
bool IsAscii(QStringView aText) {
  char16_t lBits = 0;
  for (QChar lChar : aText)
    lBits |= lChar.unicode();
  return lBits < 0x80;
}

// aText lowered by aLocale, in UTF-8: a text is found in another in UTF-8 exactly where it is
// found in UTF-16. Lowering by the locale allocates and runs its rules for every text; plain
// ASCII comes down to A-Z becoming a-z where the locale allows it.
void AppendLowered(std::string& aTo, const QString& aText, const QLocale& aLocale,
                   bool aAsciiLowering) {
  if (aAsciiLowering && IsAscii(aText)) {
    for (QChar lChar : aText) {
      const char16_t lCode = lChar.unicode();
      aTo.push_back(char(lCode >= u'A' && lCode <= u'Z' ? lCode + (u'a' - u'A') : lCode));
    }
    return;
  }
  aTo += aLocale.toLower(aText).toStdString();
}

// A row's texts, each followed by a zero: a filter without a zero is found within one text.
std::string LoweredTexts(const TListBoxItem& aItem, const QLocale& aLocale, bool aAsciiLowering) {
  std::string lTexts;
  for (int lField : SearchedFields().Of(aItem.StyleLookup())) {
    AppendLowered(lTexts, aItem.Data(lField).toString(), aLocale, aAsciiLowering);
    lTexts.push_back('\0');
  }
  return lTexts;
}

std::string LoweredFilter(const QString& aFilter, const QLocale& aLocale) {
  return aLocale.toLower(aFilter).toStdString();
}

// Each of the row's texts on its own, for a filter that holds a zero.
bool AnyTextContains(const TListBoxItem& aItem, const QString& aLoweredFilter,
                     const QLocale& aLocale) {
  for (int lField : SearchedFields().Of(aItem.StyleLookup())) {
    if (aLocale.toLower(aItem.Data(lField).toString()).contains(aLoweredFilter))
      return true;
  }
  return false;
}

} // namespace

bool RowTextsContain(const TListBoxItem& aItem, const QString& aFilter) {
  if (aFilter.isEmpty())
    return false;
  const QLocale lLocale;
  const std::string lFilter = LoweredFilter(aFilter, lLocale);
  if (lFilter.find('\0') != std::string::npos)
    return AnyTextContains(aItem, lLocale.toLower(aFilter), lLocale);
  return LoweredTexts(aItem, lLocale, AllowsAsciiLowering(lLocale)).find(lFilter) !=
         std::string::npos;
}

TListIndex::TListIndex(const TListBox& aListBox)
    : FListBox(aListBox), FAsciiLowering(AllowsAsciiLowering(FLocale)) {}

void TListIndex::Insert(int aIndex, const TListBoxItem& aItem) {
  FStates.insert(FStates.begin() + aIndex, aItem.FState);
  FKinds.insert(FKinds.begin() + aIndex, KindOf(aItem));
  FSpans.insert(FSpans.begin() + aIndex, FTextsKept ? Indexed(aItem) : TSpan());
  FCorners.insert(FCorners.begin() + aIndex, TCardCorners::ccUnknown);
  FGroups.reset();
  Forget();
}

void TListIndex::Remove(int aIndex) {
  FUnused += FSpans[size_t(aIndex)].Size;
  FStates.erase(FStates.begin() + aIndex);
  FKinds.erase(FKinds.begin() + aIndex);
  FSpans.erase(FSpans.begin() + aIndex);
  FCorners.erase(FCorners.begin() + aIndex);
  FGroups.reset();
  Forget();
}

void TListIndex::Clear() {
  FTextsKept = false;
  std::string().swap(FTexts);
  FUnused = 0;
  FStates.clear();
  FKinds.clear();
  FSpans.clear();
  FCorners.clear();
  FGroups.reset();
  Forget();
}

void TListIndex::ValueWritten(int aIndex, const TListBoxItem& aItem, int aName) {
  static const int sGroupId = TListBoxItem::GivenNameNumber(item_group_id);
  if (aName == sGroupId)
    FGroups.reset();
  if (FTextsKept && IsSearched(aItem, aName))
    Reindex(aIndex, aItem);
}

void TListIndex::RowChanged(int aIndex, const TListBoxItem& aItem) {
  FKinds[size_t(aIndex)] = KindOf(aItem);
  FGroups.reset();
  if (FTextsKept)
    Reindex(aIndex, aItem);
}

// A row's new texts go to the end of the store; once most of the store is left unused, the
// rows' texts are moved together again.
void TListIndex::Reindex(int aIndex, const TListBoxItem& aItem) {
  FUnused += FSpans[size_t(aIndex)].Size;
  FSpans[size_t(aIndex)] = Indexed(aItem);
  Forget();
  if (FUnused > FTexts.size() / 2)
    Compact();
}

void TListIndex::Compact() {
  std::string lTexts;
  lTexts.reserve(FTexts.size() - FUnused);
  for (TSpan& lSpan : FSpans) {
    const size_t lStart = lTexts.size();
    lTexts.append(FTexts, lSpan.Start, lSpan.Size);
    lSpan.Start = lStart;
  }
  FTexts = std::move(lTexts);
  FUnused = 0;
}

TListIndex::TSpan TListIndex::Indexed(const TListBoxItem& aItem) {
  const std::string lTexts = LoweredTexts(aItem, FLocale, FAsciiLowering);
  const TSpan lSpan{FTexts.size(), lTexts.size()};
  FTexts += lTexts;
  return lSpan;
}

// On the list's first filter, and when the user's locale changed since the texts were lowered.
void TListIndex::ReindexAll() {
  FTextsKept = true;
  FLocale = QLocale();
  FAsciiLowering = AllowsAsciiLowering(FLocale);
  FTexts.clear();
  FUnused = 0;
  for (size_t i = 0; i < FSpans.size(); ++i)
    FSpans[i] = Indexed(*FListBox.ItemByIndex(int(i)));
  Forget();
}

std::string_view TListIndex::TextsOf(int aIndex) const {
  const TSpan& lSpan = FSpans[size_t(aIndex)];
  return std::string_view(FTexts).substr(lSpan.Start, lSpan.Size);
}

// Typing on finds only among the rows the last filter matched: a text that contains the filter
// contains every text the filter contains. An empty filter, which every row matches, lowers no
// texts: switching lists empties the filter box of lists that may never be filtered.
const std::vector<char>& TListIndex::Matches(const QString& aFilter) {
  FMatches.resize(FSpans.size(), 1);
  if (aFilter.isEmpty()) {
    std::fill(FMatches.begin(), FMatches.end(), 1);
    FLastFilter.clear();
    FLastValid = true;
    return FMatches;
  }
  if (!FTextsKept || FLocale != QLocale())
    ReindexAll();
  std::string lFilter = LoweredFilter(aFilter, FLocale);
  const bool lTypingOn = FLastValid && lFilter.find(FLastFilter) != std::string::npos;
  const int lCount = int(FSpans.size());
  if (lFilter.find('\0') != std::string::npos) {
    for (int i = 0; i < lCount; ++i)
      FMatches[size_t(i)] = RowTextsContain(*FListBox.ItemByIndex(i), aFilter);
  } else {
    for (int i = 0; i < lCount; ++i) {
      if (!lTypingOn || FMatches[size_t(i)])
        FMatches[size_t(i)] = TextsOf(i).find(lFilter) != std::string_view::npos;
    }
  }
  FLastFilter = std::move(lFilter);
  FLastValid = true;
  return FMatches;
}

bool TListIndex::SetCorners(int aIndex, TCardCorners aCorners) {
  TCardCorners& lCorners = FCorners[size_t(aIndex)];
  if (lCorners == aCorners)
    return false;
  lCorners = aCorners;
  return true;
}
