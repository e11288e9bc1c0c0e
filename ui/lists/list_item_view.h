#pragma once

#include <QHash>
#include <QVariant>
#include <QWidget>

class TListBoxItem;

// The widget that shows one row of a list: the parts its template is built of, each under its
// name. A list box keeps a few of them for each template and binds each one to a row in view, so
// a row may be shown by another one each time it comes into view.
class TListItemView : public QWidget {
  Q_OBJECT

public:
  // Builds the named template's parts.
  TListItemView(const QString& aStyleLookup, QWidget* aParent);

  const QString& StyleLookup() const { return FStyleLookup; }
  // The row shown; none while the view waits to be used again.
  TListBoxItem* Item() const { return FItem; }
  void SetItem(TListBoxItem* aItem) { FItem = aItem; }

  void AddPart(const QString& aName, QObject* aPart);
  QObject* Part(const QString& aName) const { return FParts.value(aName); }

  // Shows aItem: what an earlier row wrote and this one did not goes back to the template's look,
  // then the row's part values are written in the order the row got them.
  void Bind(TListBoxItem* aItem);
  // Writes one "part.property" value; a part the template lacks is passed over.
  void Apply(const QString& aName, const QVariant& aValue);

private:
  QString FStyleLookup;
  TListBoxItem* FItem = nullptr;
  QHash<QString, QObject*> FParts;
  // The template's own value of every name written so far.
  QHash<QString, QVariant> FTemplateValues;
};
