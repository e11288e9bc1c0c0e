#include "accessible_row_texts.h"

#include "ui/controls/progress_bar_control.h"
#include "ui/lists/item_parts.h"
#include "ui/lists/list_box.h"

#include <QStringList>

namespace {

// A part's text, unless the part is hidden.
QString ShownText(const TListBoxItem& aItem, const QString& aText, const QString& aVisible) {
  const QVariant lVisible = aItem.Data(aVisible);
  if (lVisible.isValid() && !lVisible.toBool())
    return QString();
  return aItem.Data(aText).toString();
}

// A running operation shows a bar and no text: its progress is told instead.
QString StatusText(const TListBoxItem& aItem) {
  const QString lText = aItem.Data(ItemPart::StatusText).toString();
  if (!lText.isEmpty() || !aItem.Data(ItemPart::ProgressVisible).toBool())
    return lText;
  const int lProgress = aItem.Data(ItemPart::ProgressValue).toInt();
  return lProgress == TProgressBar_::ResetValue ? QString() : QStringLiteral("%1%").arg(lProgress);
}

} // namespace

QString RowName(const TListBoxItem& aItem) {
  const QString lTitle = aItem.Data(ItemPart::TitleText).toString();
  const QString lCount = aItem.Data(ItemPart::CountText).toString();
  return lCount.isEmpty() ? lTitle : lTitle + QStringLiteral(", ") + lCount;
}

QString RowDescription(const TListBoxItem& aItem) {
  const QStringList lTexts{StatusText(aItem), aItem.Data(ItemPart::DateText).toString(),
                           aItem.Data(ItemPart::SizeText).toString(),
                           ShownText(aItem, ItemPart::KBText, ItemPart::KBVisible),
                           aItem.Data(ItemPart::ClientApplicationIdText).toString()};
  QStringList lShown;
  for (const QString& lText : lTexts)
    if (!lText.isEmpty())
      lShown << lText;
  return lShown.join(QStringLiteral(", "));
}

bool RowIsCheckable(const TListBoxItem& aItem) {
  return aItem.Data(ItemPart::CheckBoxOnClick).isValid();
}

bool RowIsGroup(const TListBoxItem& aItem) {
  return aItem.Data(ItemPart::ExpandIconData).isValid();
}

bool ChangesRowName(const QString& aValueName) {
  return aValueName == ItemPart::TitleText || aValueName == ItemPart::CountText;
}

bool ChangesRowDescription(const QString& aValueName) {
  static const QStringList sNames{ItemPart::StatusText,      ItemPart::ProgressValue,
                                  ItemPart::ProgressVisible, ItemPart::DateText,
                                  ItemPart::SizeText,        ItemPart::KBText,
                                  ItemPart::KBVisible,       ItemPart::ClientApplicationIdText};
  return sNames.contains(aValueName);
}
