#pragma once

#include <QObject>
#include <QStringView>
#include <QVariant>

// A property of an object named by a path such as "textsettings.font.size": each name is a Qt
// property (matched without regard to case, the most derived class's first) of the object, or of
// the value the name before it gave, which is then a gadget or a font ("size" of a font is its
// pixel size). Writing a nested name changes a copy of the value and writes the copy back.
QVariant ReadPartProperty(const QObject* aPart, QStringView aPath);
// False when the path names nothing that can be written.
bool WritePartProperty(QObject* aPart, QStringView aPath, const QVariant& aValue);
