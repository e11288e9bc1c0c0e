#include "accessible_factory.h"

#include "accessible_control.h"
#include "accessible_list_box.h"
#include "accessible_side_panel.h"

#include "ui/controls/button_control.h"
#include "ui/controls/icon_control.h"
#include "ui/lists/list_box.h"
#include "ui/panels/frame_side_panel.h"

#include <QAccessible>

namespace {

// Asked for every class of an object from its own up to QObject: it answers for the program's
// own classes only.
QAccessibleInterface* CreateAccessible(const QString& aClassName, QObject* aObject) {
  if (aClassName == QLatin1String(TIcon_::staticMetaObject.className()))
    return new TAccessibleControl(static_cast<TControl*>(aObject));
  if (aClassName == QLatin1String(TButton_::staticMetaObject.className()))
    return new TAccessibleControl(static_cast<TControl*>(aObject));
  if (aClassName == QLatin1String(TListBox::staticMetaObject.className()))
    return new TAccessibleListBox(static_cast<TListBox*>(aObject));
  if (aClassName == QLatin1String(TFrameSidePanel::staticMetaObject.className()))
    return new TAccessibleSidePanel(static_cast<TFrameSidePanel*>(aObject));
  return nullptr;
}

} // namespace

void InstallAccessibleFactory() {
  static const bool sInstalled = [] {
    QAccessible::installFactory(CreateAccessible);
    return true;
  }();
  Q_UNUSED(sInstalled);
}
