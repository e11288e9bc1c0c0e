#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// Asked for an icon the program doesn't have.
class EIconNotFound : public std::runtime_error {
public:
  explicit EIconNotFound(const QString& aName)
      : std::runtime_error("no icon named " + aName.toStdString()), FName(aName) {}
  const QString& Name() const { return FName; }

private:
  QString FName;
};

// The path data of the named icon (`icon_search` or `ICON_SEARCH`: the name is matched without
// regard to case). The icon document is read anew on every call. Throws EIconNotFound for a name
// without an icon.
QString LoadIconPath(const QString& aName);

// The path data of an icon document: the value of the `d` attribute of its first path element,
// written exactly as `<path d="`. Empty when the document has no such element or the value is
// not closed.
QString ExtractIconPath(const QByteArray& aDocument);
