#pragma once

#include <QString>

class QWidget;
class TControl;

// Makes one of the four controls by its class name ("TIcon_", ...), as window descriptions and
// list item templates name them; nullptr for any other name.
TControl* CreateControl(const QString& aClassName, QWidget* aParent);
