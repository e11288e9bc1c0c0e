#include "part_property.h"

#include <QFont>
#include <QHash>
#include <QMetaProperty>

namespace {

// Lookups by name are cached: rows are bound to their widgets again and again while scrolling.
QMetaProperty FindProperty(const QMetaObject* aClass, QStringView aName) {
  static QHash<std::pair<const QMetaObject*, QString>, int> sIndexes;
  if (!aClass)
    return QMetaProperty();
  const std::pair<const QMetaObject*, QString> lKey(aClass, aName.toString());
  auto lFound = sIndexes.constFind(lKey);
  if (lFound == sIndexes.cend()) {
    int lIndex = aClass->propertyCount() - 1;
    while (lIndex >= 0 &&
           aName.compare(QLatin1StringView(aClass->property(lIndex).name()), Qt::CaseInsensitive))
      --lIndex;
    lFound = sIndexes.insert(lKey, lIndex);
  }
  return *lFound >= 0 ? aClass->property(*lFound) : QMetaProperty();
}

// What a name of a path is looked up in: the part itself, or a value read from it.
class THolder {
public:
  explicit THolder(QObject* aObject) : FObject(aObject) {}
  explicit THolder(QVariant* aValue) : FValue(aValue) {}

  QVariant Read(QStringView aName) const {
    if (IsFontSize(aName))
      return FValue->value<QFont>().pixelSize();
    const QMetaProperty lProperty = Property(aName);
    if (!lProperty.isValid())
      return QVariant();
    return FObject ? lProperty.read(FObject) : lProperty.readOnGadget(FValue->constData());
  }

  bool Write(QStringView aName, const QVariant& aValue) {
    if (IsFontSize(aName)) {
      QFont lFont = FValue->value<QFont>();
      lFont.setPixelSize(aValue.toInt());
      *FValue = lFont;
      return true;
    }
    const QMetaProperty lProperty = Property(aName);
    if (!lProperty.isValid())
      return false;
    return FObject ? lProperty.write(FObject, aValue)
                   : lProperty.writeOnGadget(FValue->data(), aValue);
  }

private:
  // A font has no Qt properties; its size is all a row's template changes of it.
  bool IsFontSize(QStringView aName) const {
    return FValue && FValue->metaType() == QMetaType::fromType<QFont>() &&
           aName.compare(QLatin1StringView("size"), Qt::CaseInsensitive) == 0;
  }

  QMetaProperty Property(QStringView aName) const {
    return FindProperty(FObject ? FObject->metaObject() : FValue->metaType().metaObject(), aName);
  }

  QObject* FObject = nullptr;
  QVariant* FValue = nullptr;
};

// The first name of a path and the rest after its dot (null when there is none).
std::pair<QStringView, QStringView> Split(QStringView aPath) {
  const qsizetype lDot = aPath.indexOf(QLatin1Char('.'));
  if (lDot < 0)
    return {aPath, QStringView()};
  return {aPath.left(lDot), aPath.mid(lDot + 1)};
}

QVariant ReadPath(const THolder& aHolder, QStringView aPath) {
  const auto [lName, lRest] = Split(aPath);
  QVariant lValue = aHolder.Read(lName);
  return lRest.isNull() || !lValue.isValid() ? lValue : ReadPath(THolder(&lValue), lRest);
}

bool WritePath(THolder aHolder, QStringView aPath, const QVariant& aValue) {
  const auto [lName, lRest] = Split(aPath);
  if (lRest.isNull())
    return aHolder.Write(lName, aValue);
  QVariant lInner = aHolder.Read(lName);
  return lInner.isValid() && WritePath(THolder(&lInner), lRest, aValue) &&
         aHolder.Write(lName, lInner);
}

} // namespace

QVariant ReadPartProperty(const QObject* aPart, QStringView aPath) {
  return ReadPath(THolder(const_cast<QObject*>(aPart)), aPath);
}

bool WritePartProperty(QObject* aPart, QStringView aPath, const QVariant& aValue) {
  return WritePath(THolder(aPart), aPath, aValue);
}
