#include "style_sheet.h"

#include "combo_box_arrow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QStyle>
#include <QWidget>

QString LoadStyleSheet() {
  QFile lFile(QStringLiteral(":/styles/corvalle.qss"));
  return lFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(lFile.readAll()) : QString();
}

void SetStyleLookup(QWidget* aWidget, const QString& aStyleName) {
  aWidget->setProperty("styleLookup", aStyleName);
  // The one part of a look the style sheet doesn't draw: the drop-down boxes' arrow.
  if (auto* lBox = qobject_cast<QComboBox*>(aWidget);
      lBox && aStyleName == QLatin1String("combobox_style"))
    ShowExpandArrow(lBox);
  // Style sheets match properties when a widget is polished, so polish it again for the new look,
  // and its parts too (a memo's scroll bars), whose look depends on it.
  QList<QWidget*> lWidgets = aWidget->findChildren<QWidget*>();
  lWidgets.prepend(aWidget);
  for (QWidget* lWidget : std::as_const(lWidgets)) {
    lWidget->style()->unpolish(lWidget);
    lWidget->style()->polish(lWidget);
    // A frame (a list's border and padding) measures itself again only when told of a change.
    QEvent lStyleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(lWidget, &lStyleChange);
    lWidget->update();
  }
}
