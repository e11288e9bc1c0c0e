#pragma once

#include "cli/cli_selection.h"
#include "rules/update_rule.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

enum class TCliVerb {
  Search,
  History,
  Download,
  Install,
  Uninstall,
  Hide,
  Unhide,
  Settings,
  RebootStatus,
  Reboot,
  AgentUpdate,
  Rules,
  Report
};

enum class TSourceKind { Default, WindowsUpdate, MicrosoftUpdate, Catalogue };

// Everything a command line asks for, checked: a value that can't be used is refused before
// anything runs.
struct TCliOptions {
  static constexpr int DefaultTaskTimeoutSeconds = 4 * 60 * 60;

  TCliVerb Verb = TCliVerb::Search;
  QString VerbName;
  TSelection Selection;
  TSourceKind Source = TSourceKind::Default;
  // Absolute, of a readable file.
  QString CataloguePath;
  bool IncludeSuperseded = false;
  bool RebootIfRequired = false;
  bool Check = false;
  bool Json = false;
  bool Quiet = false;
  bool AcceptLicences = false;
  bool Installed = false;
  bool Hidden = false;
  QString LogFile;
  // The rules file of this run, in place of CORVALLE_RULES and the user's own.
  QString RulesFile;
  // The run's work goes to a scheduled task of the system account, which has to finish within
  // TaskTimeoutSeconds (DefaultTaskTimeoutSeconds when not given).
  bool ViaTask = false;
  std::optional<int> TaskTimeoutSeconds;
  // The run is such a task's: it writes what it prints and its result into this folder, which
  // its caller shares, and stops when the caller asks there.
  QString TaskFolder;
  // The settings verb's changes; the automatic-updates choice by the engine's index.
  std::optional<int> AutomaticUpdates;
  std::optional<bool> Drivers;
  std::optional<bool> MicrosoftUpdate;
  // Searches run without the rules of the rules file.
  bool IgnoreRules = false;
  // The rules verb: "list", "add", "remove", "enable" or "disable", and the rule it adds or names
  // (for add, with the criteria given as --kb, --title, --category, --match-drivers,
  // --match-optional and --released-within).
  QString RulesAction;
  TUpdateRule Rule;
  // The report verb: the result files and folders it reads, and the page it writes (--html).
  QStringList ReportInputs;
  QString HtmlFile;
  bool KeepOut = false;
  bool Disabled = false;
  bool Help = false;
  bool Version = false;

  // The verb changes the machine's updates and so needs a selection.
  bool Acts() const;
  // The verb searches, so the rules apply to it.
  bool Searches() const;
  // The run changes the machine, which takes an administrator's rights.
  bool NeedsAdministrator() const;
};

// A command line that can't be used; its message is one line for the user.
class ECliUsage : public std::runtime_error {
public:
  explicit ECliUsage(const QString& aMessage) : std::runtime_error(aMessage.toStdString()) {}
};

// aName is the name of an option that takes a value.
bool TakesValue(const QString& aName);

// aName is the name of a verb.
bool IsVerbName(const QString& aName);

// aArguments without the program's name. Throws ECliUsage.
TCliOptions ParseCliOptions(const QStringList& aArguments);

// The help of the program, or of one verb when given.
QString CliUsage(const std::optional<TCliVerb>& aVerb = std::nullopt);

// The names of the automatic-updates choices, by the engine's index.
const QStringList& AutomaticUpdatesNames();
