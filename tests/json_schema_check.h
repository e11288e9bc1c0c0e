#pragma once

// The JSON documents of the command line checked against their schemas in docs/.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

// Checks aValue against the part of a JSON Schema the documented schemas use: type (one or
// several), required, properties, additionalProperties as a schema, items, enum, pattern, and
// $ref to a definition of aRoot (the schema itself when not given). Answers
// the first mismatch with its path, empty when it matches.
inline QString SchemaMismatch(const QJsonValue& aValue, const QJsonObject& aSchema,
                              const QString& aPath, const QJsonObject& aRoot = {}) {
  const QJsonObject& lRoot = aRoot.isEmpty() ? aSchema : aRoot;
  // A reference to a definition of the same schema: "#/$defs/NAME".
  if (aSchema.contains("$ref"))
    return SchemaMismatch(
        aValue, lRoot["$defs"][aSchema["$ref"].toString().section(QLatin1Char('/'), 2)].toObject(),
        aPath, lRoot);
  static const QMap<QString, std::function<bool(const QJsonValue&)>> sTypes{
      {"object", [](const QJsonValue& aV) { return aV.isObject(); }},
      {"array", [](const QJsonValue& aV) { return aV.isArray(); }},
      {"string", [](const QJsonValue& aV) { return aV.isString(); }},
      {"boolean", [](const QJsonValue& aV) { return aV.isBool(); }},
      {"null", [](const QJsonValue& aV) { return aV.isNull(); }},
      {"number", [](const QJsonValue& aV) { return aV.isDouble(); }},
      {"integer", [](const QJsonValue& aV) {
         return aV.isDouble() && aV.toDouble() == qint64(aV.toDouble());
       }}};
  if (aSchema.contains("type")) {
    const QJsonValue lType = aSchema["type"];
    const QJsonArray lTypes = lType.isArray() ? lType.toArray() : QJsonArray{lType};
    if (std::none_of(lTypes.begin(), lTypes.end(),
                     [&](const QJsonValue& aName) { return sTypes[aName.toString()](aValue); }))
      return aPath + ": not of type " +
             QJsonDocument(QJsonArray(lTypes)).toJson(QJsonDocument::Compact);
  }
  if (aSchema.contains("enum") && !aSchema["enum"].toArray().contains(aValue))
    return aPath + ": not one of the values";
  if (aSchema.contains("pattern") &&
      !QRegularExpression(aSchema["pattern"].toString()).match(aValue.toString()).hasMatch())
    return aPath + ": does not match its pattern";
  if (aValue.isObject()) {
    const QJsonObject lObject = aValue.toObject();
    for (const QJsonValue lKey : aSchema["required"].toArray())
      if (!lObject.contains(lKey.toString()))
        return aPath + ": lacks " + lKey.toString();
    const QJsonObject lProperties = aSchema["properties"].toObject();
    for (auto i = lObject.begin(); i != lObject.end(); ++i) {
      QJsonValue lSchema = lProperties.value(i.key());
      if (lSchema.isUndefined())
        lSchema = aSchema.value("additionalProperties");
      if (lSchema.isBool() && !lSchema.toBool())
        return aPath + ": undocumented key " + i.key();
      if (lSchema.isObject())
        if (QString lMismatch =
                SchemaMismatch(i.value(), lSchema.toObject(), aPath + "." + i.key(), lRoot);
            !lMismatch.isEmpty())
          return lMismatch;
    }
  }
  if (aValue.isArray())
    for (int i = 0; i < aValue.toArray().size(); ++i)
      if (QString lMismatch = SchemaMismatch(aValue.toArray()[i], aSchema["items"].toObject(),
                                             aPath + QStringLiteral("[%1]").arg(i), lRoot);
          !lMismatch.isEmpty())
        return lMismatch;
  return QString();
}

// A schema of docs/ by its file name: "cli.schema.json".
inline QJsonObject DocumentedSchema(const char* aName = "cli.schema.json") {
  QFile lFile(QStringLiteral(CORVALLE_SOURCE_DIR "/docs/") + QLatin1String(aName));
  if (!lFile.open(QIODevice::ReadOnly))
    qFatal("docs/%s is missing", aName);
  return QJsonDocument::fromJson(lFile.readAll()).object();
}
