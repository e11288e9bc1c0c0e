#include "machine_profile.h"

#include "machine_error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace sim {

namespace {

const QString WindowsUpdateServiceId = QStringLiteral("9482f4b4-e343-43b6-b170-9a65bc822c77");

TFieldRule Text(const QString& aName) {
  return Field(aName, fkText).Default(QString());
}
TFieldRule Flag(const QString& aName, bool aDefault) {
  return Field(aName, fkFlag).Default(aDefault);
}
TFieldRule Whole(const QString& aName, double aMin, double aMax, double aDefault) {
  return Field(aName, fkWhole).Range(aMin, aMax).Default(aDefault);
}
TFieldRule Number(const QString& aName, double aMin, double aMax, double aDefault) {
  return Field(aName, fkNumber).Range(aMin, aMax).Default(aDefault);
}
TFieldRule Choice(const QString& aName, const QStringList& aChoices) {
  QList<QJsonValue> lChoices;
  for (const QString& lChoice : aChoices)
    lChoices << lChoice;
  return Field(aName, fkText).OneOf(lChoices).Default(aChoices.first());
}
TFieldRule HResult(const QString& aName) {
  return Field(aName, fkHResult).Default(0);
}
TFieldRule TextList(const QString& aName) {
  return ListField(aName, Field(QString(), fkText));
}
TFieldRule ObjectList(const QString& aName, std::shared_ptr<const TObjectRule> aRule) {
  TFieldRule lElement = Field(QString(), fkObject);
  lElement.Object = std::move(aRule);
  return ListField(aName, lElement);
}

constexpr double MaxSize = 9007199254740992.0; // 2^53: the largest whole number JSON keeps exactly

[[noreturn]] void Impossible(const QString& aPath, const QString& aWhy) {
  throw EMachineError(QStringLiteral("%1: %2").arg(aPath, aWhy));
}

QString At(const QString& aPath, const QString& aName) {
  return aPath + QLatin1Char('.') + aName;
}

void CheckSizes(const QJsonObject& aObject, const QString& aPath) {
  if (aObject.value("minDownloadSize").toDouble() > aObject.value("maxDownloadSize").toDouble())
    Impossible(At(aPath, "minDownloadSize"), QStringLiteral("is larger than maxDownloadSize"));
}

std::shared_ptr<const TObjectRule> OsRule() {
  auto lRule = std::make_shared<TObjectRule>();
  lRule->Fields = {Whole("major", 0, 255, 10),
                   Whole("minor", 0, 255, 0),
                   Whole("build", 0, 65535, 19045),
                   Choice("architecture", {"AMD64", "x86"}),
                   Field("processBits", fkWhole).OneOf({64, 32}).Default(64),
                   Flag("elevated", true),
                   Flag("wusaPresent", true)};
  lRule->Check = [](const QJsonObject& aOs, const QString& aPath) {
    if (aOs.value("architecture").toString() == "x86" && aOs.value("processBits").toInt() == 64)
      Impossible(At(aPath, "processBits"),
                 QStringLiteral("a 64-bit process can't run on an x86 machine"));
  };
  return lRule;
}

std::shared_ptr<const TObjectRule> AgentRule() {
  auto lRule = std::make_shared<TObjectRule>();
  lRule->Fields = {Field("wuapiVersion", fkVersion).Nullable().Default("10.0.19041.3636"),
                   Whole("apiMajorVersion", 0, 255, 8),
                   Whole("apiMinorVersion", 0, 255, 0),
                   Text("productVersion").Default("10.0.19041.3636"),
                   Flag("serviceEnabled", true),
                   Flag("serviceCanBeEnabled", true),
                   Flag("rebootRequired", false),
                   Flag("rebootRequiredBeforeInstallation", false)};
  return lRule;
}

std::shared_ptr<const TObjectRule> TimingRule() {
  auto lRule = std::make_shared<TObjectRule>();
  lRule->Fields = {Number("timeScale", 0, 1000, 1), Number("searchSeconds", 0, 3600, 3),
                   Whole("downloadBytesPerSecond", 1, MaxSize, 20971520),
                   Number("installSecondsPerUpdate", 0, 3600, 4),
                   Number("uninstallSecondsPerUpdate", 0, 3600, 3)};
  lRule->Check = [](const QJsonObject& aTiming, const QString& aPath) {
    if (aTiming.value("timeScale").toDouble() <= 0)
      Impossible(At(aPath, "timeScale"), QStringLiteral("must be above 0"));
  };
  return lRule;
}

std::shared_ptr<const TObjectRule> FaultRule() {
  auto lRule = std::make_shared<TObjectRule>();
  lRule->Fields = {Field("call", fkText).NotEmpty().Required(),
                   Field("hresult", fkHResult).Required()};
  return lRule;
}

std::shared_ptr<const TObjectRule> WarningRule() {
  auto lRule = std::make_shared<TObjectRule>();
  lRule->Fields = {Field("hresult", fkHResult).Required(), Text("message")};
  return lRule;
}

std::shared_ptr<const TObjectRule> ServiceRule() {
  auto lRule = std::make_shared<TObjectRule>();
  lRule->Fields = {Field("id", fkGuid).Required(), Field("name", fkText).Required(),
                   Text("setupPrefix"), Flag("isDefaultAUService", false),
                   Flag("isManaged", false)};
  return lRule;
}

std::shared_ptr<const TObjectRule> CategoryRule() {
  auto lRule = std::make_shared<TObjectRule>();
  lRule->Fields = {Field("id", fkGuid).Required(), Field("name", fkText).NotEmpty().Required(),
                   Choice("type", {"UpdateClassification", "Company", "Product", "ProductFamily"})};
  return lRule;
}

std::shared_ptr<const TObjectRule> BundledRule() {
  auto lRule = std::make_shared<TObjectRule>();
  lRule->Fields = {Field("id", fkGuid).Required(),
                   Whole("revision", 1, 2147483647, 1),
                   Field("title", fkText).NotEmpty().Required(),
                   Whole("maxDownloadSize", 0, MaxSize, 0),
                   Whole("minDownloadSize", 0, MaxSize, 0),
                   TextList("downloadContents")};
  lRule->Check = CheckSizes;
  return lRule;
}

std::shared_ptr<const TObjectRule> DriverEntryRule() {
  auto lRule = std::make_shared<TObjectRule>();
  lRule->Fields = {Text("driverClass"),
                   Text("hardwareId"),
                   Text("manufacturer"),
                   Text("model"),
                   Text("provider"),
                   Field("verDate", fkTime).Required(),
                   Whole("problemNumber", 0, 4294967295.0, 0),
                   Whole("deviceStatus", 0, 4294967295.0, 0)};
  return lRule;
}

std::shared_ptr<const TObjectRule> BehaviorRule() {
  auto lRule = std::make_shared<TObjectRule>();
  lRule->Fields = {
      Choice("impact", {"normal", "minor", "requiresExclusiveHandling"}),
      Choice("rebootBehavior", {"neverReboots", "alwaysRequiresReboot", "canRequestReboot"}),
      Flag("canRequestUserInput", false), Flag("requiresNetworkConnectivity", false)};
  return lRule;
}

std::shared_ptr<const TObjectRule> OutcomeRule() {
  auto lRule = std::make_shared<TObjectRule>();
  lRule->Fields = {HResult("downloadHResult"),
                   HResult("installHResult"),
                   HResult("uninstallHResult"),
                   Flag("needsAnotherDownloadOnce", false),
                   Flag("needsAnotherDownloadAlways", false),
                   Flag("installRebootRequired", false),
                   Flag("uninstallRebootRequired", false),
                   HResult("wusaExitCode"),
                   Field("installSeconds", fkNumber).Range(0, 3600).Nullable()};
  return lRule;
}

void CheckUpdate(const QJsonObject& aUpdate, const QString& aPath) {
  CheckSizes(aUpdate, aPath);
  static const QRegularExpression lDigits(QStringLiteral("^[0-9]+$"));
  const QJsonArray lKbs = aUpdate.value("kbArticleIds").toArray();
  for (qsizetype i = 0; i < lKbs.size(); ++i)
    if (!lDigits.match(lKbs.at(i).toString()).hasMatch())
      Impossible(QStringLiteral("%1.kbArticleIds[%2]").arg(aPath).arg(i),
                 QStringLiteral("expected the number alone, got %1").arg(DescribeJson(lKbs.at(i))));
  if (aUpdate.value("type").toString() != "driver" &&
      !aUpdate.value("driverEntries").toArray().isEmpty())
    Impossible(At(aPath, "driverEntries"),
               QStringLiteral("only driver updates have driver entries"));
}

std::shared_ptr<const TObjectRule> UpdateRule() {
  auto lRule = std::make_shared<TObjectRule>();
  lRule->Fields = {
      Field("id", fkGuid).Required(),
      Whole("revision", 1, 2147483647, 1),
      Field("title", fkText).NotEmpty().Required(),
      Text("description"),
      Text("releaseNotes"),
      Text("supportUrl"),
      TextList("moreInfoUrls"),
      TextList("kbArticleIds"),
      TextList("securityBulletinIds"),
      TextList("cveIds"),
      Choice("msrcSeverity", {"", "Critical", "Important", "Moderate", "Low", "Unspecified"}),
      Choice("type", {"software", "driver"}),
      Choice("deploymentAction",
             {"installation", "none", "uninstallation", "detection", "optionalInstallation"}),
      Text("handlerId"),
      Field("lastDeploymentChangeTime", fkTime).Required(),
      Whole("maxDownloadSize", 0, MaxSize, 0),
      Whole("minDownloadSize", 0, MaxSize, 0),
      TextList("downloadContents"),
      ObjectList("bundledUpdates", BundledRule()),
      ObjectList("driverEntries", DriverEntryRule()),
      ObjectList("categories", CategoryRule()),
      Flag("isBeta", false),
      Flag("isMandatory", false),
      Flag("isUninstallable", true),
      Flag("canRequireSource", false),
      Flag("browseOnly", false),
      Flag("autoSelectOnWebSites", true),
      Flag("perUser", false),
      Text("eulaText"),
      Flag("eulaAccepted", true),
      ObjectField("installationBehavior", BehaviorRule()),
      ObjectField("uninstallationBehavior", BehaviorRule()),
      Text("uninstallationNotes"),
      ListField("services", Field(QString(), fkGuid)).Default(QJsonArray{WindowsUpdateServiceId}),
      Flag("offlineCatalogue", false),
      Flag("superseded", false),
      Flag("installed", false),
      Flag("hidden", false),
      Flag("downloaded", false),
      ObjectField("outcome", OutcomeRule())};
  lRule->Check = CheckUpdate;
  return lRule;
}

std::shared_ptr<const TObjectRule> HistoryRule() {
  auto lRule = std::make_shared<TObjectRule>();
  lRule->Fields = {Choice("operation", {"installation", "uninstallation"}),
                   Whole("resultCode", 0, 5, 2),
                   HResult("hresult"),
                   Field("date", fkTime).Required(),
                   Field("updateId", fkGuid).Default("00000000-0000-0000-0000-000000000000"),
                   Whole("revision", 0, 2147483647, 1),
                   Text("title"),
                   Text("description"),
                   Text("supportUrl"),
                   Text("clientApplicationId"),
                   Whole("serverSelection", 0, 3, 2),
                   Field("serviceId", fkGuid).Default(WindowsUpdateServiceId),
                   ObjectList("categories", CategoryRule())};
  return lRule;
}

void CheckRegistryData(const QJsonObject& aValue, const QString& aPath) {
  static const QRegularExpression lHexPairs(QStringLiteral("^([0-9a-fA-F]{2})*$"));
  const QString lType = aValue.value("type").toString();
  const QJsonValue lData = aValue.value("data");
  const QString lPath = At(aPath, "data");
  const auto lWhole = [&](double aMax) {
    const double lNumber = lData.toDouble(-1);
    return lData.isDouble() && lNumber >= 0 && lNumber <= aMax && std::floor(lNumber) == lNumber;
  };
  bool lOk = true;
  QString lExpected;
  if (lType == "REG_SZ" || lType == "REG_EXPAND_SZ") {
    lOk = lData.isString();
    lExpected = QStringLiteral("a text");
  } else if (lType == "REG_BINARY") {
    lOk = lData.isString() && lHexPairs.match(lData.toString()).hasMatch();
    lExpected = QStringLiteral("hexadecimal byte pairs such as \"0a1b\"");
  } else if (lType == "REG_DWORD") {
    lOk = lWhole(4294967295.0);
    lExpected = QStringLiteral("a whole number from 0 to 4294967295");
  } else if (lType == "REG_QWORD") {
    lOk = lWhole(MaxSize);
    lExpected = QStringLiteral("a whole number from 0 up");
  } else {
    lOk = lData.isArray();
    for (const QJsonValue& lLine : lData.toArray())
      lOk = lOk && lLine.isString();
    lExpected = QStringLiteral("a list of texts");
  }
  if (!lOk)
    throw EMachineError(QStringLiteral("%1: expected %2 for %3, got %4")
                            .arg(lPath, lExpected, lType, DescribeJson(lData)));
}

bool IsKeyPath(const QString& aPath) {
  if (aPath.isEmpty())
    return false;
  for (const QString& lPart : aPath.split(QLatin1Char('\\')))
    if (lPart.isEmpty())
      return false;
  return true;
}

void CheckRegistryKey(const QJsonObject& aKey, const QString& aPath) {
  if (!IsKeyPath(aKey.value("key").toString()))
    Impossible(At(aPath, "key"),
               QStringLiteral("expected a key path such as \"SOFTWARE\\\\Policies\", got %1")
                   .arg(DescribeJson(aKey.value("key"))));
  QSet<QString> lNames;
  const QJsonArray lValues = aKey.value("values").toArray();
  for (qsizetype i = 0; i < lValues.size(); ++i) {
    const QString lName = lValues.at(i).toObject().value("name").toString().toUpper();
    if (lNames.contains(lName))
      Impossible(QStringLiteral("%1.values[%2].name").arg(aPath).arg(i),
                 QStringLiteral("names a value of this key a second time"));
    lNames.insert(lName);
  }
}

std::shared_ptr<const TObjectRule> RegistryKeyRule() {
  auto lValue = std::make_shared<TObjectRule>();
  lValue->Fields = {Field("name", fkText).Required(),
                    Field("type", fkText)
                        .OneOf({"REG_SZ", "REG_EXPAND_SZ", "REG_BINARY", "REG_DWORD", "REG_QWORD",
                                "REG_MULTI_SZ"})
                        .Required(),
                    Field("data", fkAny).Required()};
  lValue->Check = CheckRegistryData;
  auto lRule = std::make_shared<TObjectRule>();
  lRule->Fields = {Field("key", fkText).Required(), ObjectList("values", lValue)};
  lRule->Check = CheckRegistryKey;
  return lRule;
}

// Ids (or key paths) that must be unique in one list of the profile.
void CheckUnique(const QJsonObject& aProfile, const QString& aList, const QString& aField,
                 bool aIgnoreCase) {
  QSet<QString> lSeen;
  const QJsonArray lItems = aProfile.value(aList).toArray();
  for (qsizetype i = 0; i < lItems.size(); ++i) {
    QString lKey = lItems.at(i).toObject().value(aField).toString();
    if (aIgnoreCase)
      lKey = lKey.toUpper();
    if (lSeen.contains(lKey))
      Impossible(QStringLiteral("%1[%2].%3").arg(aList).arg(i).arg(aField),
                 QStringLiteral("%1 is already used by an earlier entry")
                     .arg(DescribeJson(lItems.at(i).toObject().value(aField))));
    lSeen.insert(lKey);
  }
}

TObjectRule MakeProfileRule() {
  TObjectRule lRule;
  lRule.Fields = {
      Field("formatVersion", fkWhole).OneOf({TMachineProfile::CurrentFormatVersion}).Required(),
      Text("name"),
      ObjectField("os", OsRule()),
      ObjectField("agent", AgentRule()),
      ObjectField("timing", TimingRule()),
      ObjectList("faults", FaultRule()),
      ObjectList("searchWarnings", WarningRule()),
      ObjectList("services", ServiceRule()),
      ObjectList("updates", UpdateRule()),
      ObjectList("history", HistoryRule()),
      ObjectList("registry", RegistryKeyRule())};
  lRule.Check = [](const QJsonObject& aProfile, const QString&) {
    CheckUnique(aProfile, "services", "id", false);
    CheckUnique(aProfile, "updates", "id", false);
    CheckUnique(aProfile, "registry", "key", true);
  };
  return lRule;
}

} // namespace

const TObjectRule& TMachineProfile::Rule() {
  static const TObjectRule lRule = MakeProfileRule();
  return lRule;
}

QJsonObject TMachineProfile::Normalize(const QJsonObject& aProfile, const QString& aSource) {
  try {
    return NormalizeObject(aProfile, Rule());
  } catch (const EMachineError& lError) {
    throw EMachineError(aSource + QStringLiteral(": ") + lError.Message());
  }
}

QJsonObject TMachineProfile::Load(const QString& aFilePath) {
  QFile lFile(aFilePath);
  if (!lFile.open(QIODevice::ReadOnly))
    throw EMachineError(
        QStringLiteral("%1: can't be read: %2").arg(aFilePath, lFile.errorString()));
  QJsonParseError lParseError;
  const QJsonDocument lDocument = QJsonDocument::fromJson(lFile.readAll(), &lParseError);
  if (lParseError.error != QJsonParseError::NoError)
    throw EMachineError(QStringLiteral("%1: is not JSON: %2 at character %3")
                            .arg(aFilePath, lParseError.errorString())
                            .arg(lParseError.offset));
  if (!lDocument.isObject())
    throw EMachineError(QStringLiteral("%1: expected a JSON object at the top").arg(aFilePath));
  return Normalize(lDocument.object(), aFilePath);
}

QJsonObject TMachineProfile::Demo() {
  return Load(QStringLiteral(":/machines/demo.json"));
}

} // namespace sim
