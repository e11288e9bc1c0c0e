#pragma once

// The datastore keeps JSON objects as one line of text.

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace sim {

inline QString CompactJson(const QJsonObject& aObject) {
  return QString::fromUtf8(QJsonDocument(aObject).toJson(QJsonDocument::Compact));
}

// An empty object for text that isn't a JSON object.
inline QJsonObject ParseJson(const QString& aText) {
  return QJsonDocument::fromJson(aText.toUtf8()).object();
}

} // namespace sim
