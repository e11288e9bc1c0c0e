#include "control_factory.h"

#include "button_control.h"
#include "check_box_control.h"
#include "icon_control.h"
#include "progress_bar_control.h"

#include <array>

TControl* CreateControl(const QString& aClassName, QWidget* aParent) {
  static const std::array<const QMetaObject*, 4> sClasses{
      &TIcon_::staticMetaObject, &TButton_::staticMetaObject, &TProgressBar_::staticMetaObject,
      &TCheckBox_::staticMetaObject};
  for (const QMetaObject* lClass : sClasses) {
    if (aClassName == QLatin1String(lClass->className()))
      return qobject_cast<TControl*>(lClass->newInstance(Q_ARG(QWidget*, aParent)));
  }
  return nullptr;
}
