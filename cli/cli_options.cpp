// The command line's words: the verb first, then options as "--name value" or "--name=value".

#include "cli/cli_options.h"

#include <QFile>
#include <QFileInfo>
#include <map>

namespace {

// Pairs a verb with the one-line summary that CliUsage prints, both in the list of all verbs and
// as the header of a single verb's usage.
struct TVerbInfo {
  TCliVerb Verb;
  const char* Summary;
};

// Built once, on first call, as a function-local static. Because std::map keeps its keys sorted,
// CliUsage lists the verbs alphabetically rather than in the order written here. VerbNamed and
// IsVerbName look names up in this same map.
const std::map<QString, TVerbInfo>& Verbs() {
  static const std::map<QString, TVerbInfo> sVerbs{
      {"search", {TCliVerb::Search, "list the updates to install (--installed, --hidden: those)"}},
      {"history", {TCliVerb::History, "list the update history"}},
      {"download", {TCliVerb::Download, "download the selected updates"}},
      {"install", {TCliVerb::Install, "download and install the selected updates"}},
      {"uninstall", {TCliVerb::Uninstall, "remove the selected installed updates"}},
      {"hide", {TCliVerb::Hide, "hide the selected updates"}},
      {"unhide", {TCliVerb::Unhide, "unhide the selected hidden updates"}},
      {"settings", {TCliVerb::Settings, "show the settings, or change those given"}},
      {"reboot-status", {TCliVerb::RebootStatus, "tell whether a restart is pending"}},
      {"reboot", {TCliVerb::Reboot, "commit the staged updates and restart"}},
      {"agent-update", {TCliVerb::AgentUpdate, "install the update agent when it is too old"}},
      {"rules", {TCliVerb::Rules, "list, add, remove, enable or disable the rules"}},
      {"report", {TCliVerb::Report, "sum up the JSON results of many runs or machines"}},
  };
  return sVerbs;
}

// Appended last by CliUsage, both to the full usage and to the usage of any single verb except
// rules and report.
const char* const CommonHelp =
    "Selection (an action acts on nothing without --all or an inclusion):\n"
    "  --kb N[,N]              updates with one of these KB numbers (\"KB\" optional)\n"
    "  --exclude-kb N[,N]      leave these out\n"
    "  --title REGEX           updates whose title matches (given again: either)\n"
    "  --exclude-title REGEX   leave those whose title matches out\n"
    "  --category NAME[,NAME]  updates in one of these categories\n"
    "  --exclude-category NAME[,NAME]\n"
    "  --no-drivers            leave driver updates out\n"
    "  --skip-optional         leave out what Windows Update would not select itself\n"
    "  --all                   every update listed, less the exclusions\n"
    "  --accept-licences       accept licences (otherwise an update whose licence isn't\n"
    "                          accepted is left out of an installation)\n"
    "Source:\n"
    "  --source wu|mu|cab=PATH Windows Update, Microsoft Update, or an offline catalogue\n"
    "  --include-superseded    list superseded updates too\n"
    "Run:\n"
    "  --reboot never|if-required   restart when the machine needs it (default never)\n"
    "  --check                 change nothing; tell what would be done (exit 1 if anything)\n"
    "  --json                  one JSON document on stdout, nothing else there\n"
    "  --quiet                 nothing on stderr unless the run fails\n"
    "  --log FILE              append the run's log lines to FILE as JSON lines\n"
    "  --ignore-rules          search without the rules of the rules file\n"
    "  --rules-file FILE       the rules file of this run (instead of CORVALLE_RULES)\n"
    "  --via-task              run the work as a scheduled task of the system account, for a\n"
    "                          remote shell (WinRM, SSH) the update agent refuses; needs an\n"
    "                          administrator's rights\n"
    "  --task-timeout SECONDS  stop the task's work after this long (default 14400)\n"
    "Exit codes:\n"
    "  0 success, nothing pending      1 --check found something to do\n"
    "  2 usage or argument error       3 some updates failed\n"
    "  4 the operation failed, or was interrupted (Ctrl+C, SIGTERM)\n"
    "  5 access denied                 1618 another installation is running\n"
    "  1460 --via-task: the task did not end within --task-timeout\n"
    "  1641 --reboot if-required restarted before all was installed: run again after it\n"
    "  3010 success, a restart is needed\n"
    "  Where exit statuses have 8 bits (Linux) the code modulo 256 (3010 -> 194, 1641 -> 105,\n"
    "  1618 -> 82, 1460 -> 180); the JSON's exit_code always holds the whole code.\n"
    "Environment: CORVALLE_MACHINE names the simulated machine's folder, which must exist, and\n"
    "  CORVALLE_LOGON the logon it sees (interactive, remote or system); CORVALLE_RULES names\n"
    "  the rules file (docs/rules.md).\n";

// Shown in the full usage and in the settings verb's usage, just before CommonHelp.
const char* const SettingsHelp =
    "Settings:\n"
    "  --automatic-updates not-configured|disabled|notify|download-only\n"
    "  --drivers on|off        include drivers in Windows Update\n"
    "  --microsoft-update on|off\n";

// CheckRulesVerb and CheckFitsVerb enforce what this text promises: the criteria and
// --keep-out/--disabled only with add, and a name for every action but list.
const char* const RulesHelp =
    "  corvalle-cli rules list\n"
    "  corvalle-cli rules add NAME [criteria] [--keep-out] [--disabled]\n"
    "  corvalle-cli rules remove|enable|disable NAME\n"
    "Criteria of a rule (each given must match; at least one):\n"
    "  --kb N[,N]              updates with one of these KB numbers\n"
    "  --title REGEX           updates whose title matches (letter case aside)\n"
    "  --category NAME[,NAME]  updates in one of these categories\n"
    "  --match-drivers         driver updates\n"
    "  --match-optional        updates Windows Update would not select itself\n"
    "  --released-within DAYS  updates released fewer than DAYS days ago\n"
    "  --keep-out              only leave them out of --all and select all (default: hide them)\n"
    "  --disabled              add the rule turned off\n"
    "Exit codes: 0 done, 2 a rule or name that can't be used, 4 the rules file can't be read or\n"
    "written (it is left as it is).\n"
    "Environment: CORVALLE_RULES names the rules file (docs/rules.md).\n";

// The report verb's usage ends with this text; CommonHelp is not added, since report takes none of
// those options.
const char* const ReportHelp =
    "  corvalle-cli report FILE|FOLDER... [--html OUT.html] [--json]\n"
    "  Reads corvalle-cli's JSON results (a FOLDER: its *.json files) and sums them up: the hosts\n"
    "  by state, each with its latest installation run, the updates across the fleet and the\n"
    "  failures, the most common first. On stdout a summary for a person, or with --json a JSON\n"
    "  document (docs/cli-report.schema.json); --html writes a page that opens offline.\n"
    "  A file it can't use is told on stderr, and the rest is reported.\n"
    "Exit codes: 0 every file read, 2 a command line that can't be used, 3 some files refused,\n"
    "4 none read, or the page can't be written.\n";

// The options the report verb takes: it runs on files, never on a machine.
const QStringList& ReportOptions() {
  // Compared against the part of an argument before any '=', so "--html=out.html" passes as well
  // as "--html out.html". ParseCliOptions refuses every other "--" name for report before flags
  // are even read.
  static const QStringList sNames{"--html", "--json", "--help"};
  return sNames;
}

// The first bare word after rules must be one of these; the error message joins them in this
// order.
const QStringList& RulesActions() {
  static const QStringList sActions{"list", "add", "remove", "enable", "disable"};
  return sActions;
}

// The names that need a value, given after '=' or as the next argument. A name that is neither
// here nor a flag is refused before ReadValue runs, and that is what lets ReadValue's final else
// stand for --microsoft-update alone. A name added here without its own branch in ReadValue would
// therefore be read as --microsoft-update.
const QStringList& ValueOptions() {
  static const QStringList sNames{"--kb",
                                  "--exclude-kb",
                                  "--title",
                                  "--exclude-title",
                                  "--category",
                                  "--exclude-category",
                                  "--source",
                                  "--reboot",
                                  "--log",
                                  "--rules-file",
                                  "--task-timeout",
                                  "--task-folder",
                                  "--automatic-updates",
                                  "--drivers",
                                  "--microsoft-update",
                                  "--released-within",
                                  "--html"};
  return sNames;
}

// Exact, case-sensitive lookup: "Install" is an unknown verb and throws ECliUsage.
TCliVerb VerbNamed(const QString& aName) {
  const auto lFound = Verbs().find(aName);
  if (lFound == Verbs().end())
    throw ECliUsage(QStringLiteral("unknown verb \"%1\" (see --help)").arg(aName));
  return lFound->second.Verb;
}

// Splits on commas, trims each part and accepts an optional "KB" prefix in any letter case
// followed by 1 to 9 digits. For example, "kb5034441, 123" yields "5034441" and "123", with any
// leading zeros kept as typed. An empty part, as in "1,,2" or a trailing comma, fails the match
// and throws, unlike in Names.
QStringList KbNumbers(const QString& aOption, const QString& aValue) {
  QStringList lNumbers;
  // Static, so the expression is compiled only once.
  static const QRegularExpression sKb(QStringLiteral("^(?:KB)?([0-9]{1,9})$"),
                                      QRegularExpression::CaseInsensitiveOption);
  for (const QString& lPart : aValue.split(QLatin1Char(','))) {
    const QRegularExpressionMatch lMatch = sKb.match(lPart.trimmed());
    if (!lMatch.hasMatch())
      throw ECliUsage(QStringLiteral("%1: \"%2\" is not a KB number").arg(aOption, lPart));
    lNumbers << lMatch.captured(1);
  }
  return lNumbers;
}

// Empty parts are skipped and only a value with no name left throws: "a,,b" gives a and b, while "
// , " throws.
QStringList Names(const QString& aOption, const QString& aValue) {
  QStringList lNames;
  for (const QString& lPart : aValue.split(QLatin1Char(',')))
    if (!lPart.trimmed().isEmpty())
      lNames << lPart.trimmed();
  if (lNames.isEmpty())
    throw ECliUsage(QStringLiteral("%1: no name given").arg(aOption));
  return lNames;
}

// Case-insensitive; an invalid pattern throws, and the message carries the regex engine's error
// text.
QRegularExpression Pattern(const QString& aOption, const QString& aValue) {
  QRegularExpression lPattern(aValue, QRegularExpression::CaseInsensitiveOption);
  if (!lPattern.isValid())
    throw ECliUsage(QStringLiteral("%1: \"%2\" is not a valid regular expression: %3")
                        .arg(aOption, aValue, lPattern.errorString()));
  return lPattern;
}

// A pattern given again is one more alternative, as a KB number given again is one more number.
void AddPattern(std::optional<QRegularExpression>& aInto, const QString& aOption,
                const QString& aValue) {
  // Validated alone first, so that an error quotes the value the user gave rather than the
  // combined pattern.
  const QRegularExpression lPattern = Pattern(aOption, aValue);
  // Each alternative sits in its own non-capturing group so it keeps its own precedence: "a|b"
  // then "c" gives "(?:a|b)|(?:c)". The case-insensitive option is passed again because the
  // combined expression is built from the pattern strings alone.
  aInto = aInto ? QRegularExpression(
                      QStringLiteral("(?:%1)|(?:%2)").arg(aInto->pattern(), lPattern.pattern()),
                      QRegularExpression::CaseInsensitiveOption)
                : lPattern;
}

// toInt fails on text and on values beyond int's range; zero and negatives are refused too. So "0"
// or "1e3" throws, and "60" gives 60.
int Seconds(const QString& aOption, const QString& aValue) {
  bool lNumber = false;
  const int lSeconds = aValue.toInt(&lNumber);
  if (!lNumber || lSeconds < 1)
    throw ECliUsage(QStringLiteral("%1: \"%2\" is not a number of seconds").arg(aOption, aValue));
  return lSeconds;
}

// The same rule as Seconds: a whole number of at least 1.
int Days(const QString& aOption, const QString& aValue) {
  bool lNumber = false;
  const int lDays = aValue.toInt(&lNumber);
  if (!lNumber || lDays < 1)
    throw ECliUsage(QStringLiteral("%1: \"%2\" is not a number of days").arg(aOption, aValue));
  return lDays;
}

// Exact lowercase only: "On" or "1" throws.
bool OnOff(const QString& aOption, const QString& aValue) {
  if (aValue == QLatin1String("on"))
    return true;
  if (aValue == QLatin1String("off"))
    return false;
  throw ECliUsage(QStringLiteral("%1: \"%2\" is neither on nor off").arg(aOption, aValue));
}

void ReadSource(TCliOptions& aOptions, const QString& aValue) {
  if (aValue == QLatin1String("wu")) {
    aOptions.Source = TSourceKind::WindowsUpdate;
    return;
  }
  if (aValue == QLatin1String("mu")) {
    aOptions.Source = TSourceKind::MicrosoftUpdate;
    return;
  }
  // Anything other than wu or mu must start with "cab="; mid(4) drops those four characters to
  // leave the path.
  if (!aValue.startsWith(QLatin1String("cab=")))
    throw ECliUsage(QStringLiteral("--source: \"%1\" is none of wu, mu, cab=PATH").arg(aValue));
  const QFileInfo lFile(aValue.mid(4));
  // The catalogue is checked while parsing, so a missing or unreadable file is a usage error
  // raised before any search starts.
  if (!lFile.isFile() || !lFile.isReadable())
    throw ECliUsage(QStringLiteral("--source: the catalogue \"%1\" is missing or unreadable")
                        .arg(aValue.mid(4)));
  aOptions.Source = TSourceKind::Catalogue;
  // Resolved against the current directory at parse time, so later changes of directory don't
  // alter which file is meant.
  aOptions.CataloguePath = lFile.absoluteFilePath();
}

// Options that take no value.
bool ReadFlag(TCliOptions& aOptions, const QString& aName) {
  // Rebuilt on each call, holding pointers into aOptions, so it must not outlive the call. A flag
  // given twice simply sets true again, and no option turns a flag back off. A false return tells
  // the caller to try the value options instead.
  const std::map<QString, bool*> lFlags{{"--all", &aOptions.Selection.All},
                                        {"--no-drivers", &aOptions.Selection.NoDrivers},
                                        {"--skip-optional", &aOptions.Selection.SkipOptional},
                                        {"--include-superseded", &aOptions.IncludeSuperseded},
                                        {"--check", &aOptions.Check},
                                        {"--json", &aOptions.Json},
                                        {"--quiet", &aOptions.Quiet},
                                        {"--accept-licences", &aOptions.AcceptLicences},
                                        {"--installed", &aOptions.Installed},
                                        {"--hidden", &aOptions.Hidden},
                                        {"--ignore-rules", &aOptions.IgnoreRules},
                                        {"--via-task", &aOptions.ViaTask},
                                        {"--match-drivers", &aOptions.Rule.Drivers},
                                        {"--match-optional", &aOptions.Rule.Optional},
                                        {"--keep-out", &aOptions.KeepOut},
                                        {"--disabled", &aOptions.Disabled},
                                        {"--help", &aOptions.Help},
                                        {"--version", &aOptions.Version}};
  const auto lFound = lFlags.find(aName);
  if (lFound == lFlags.end())
    return false;
  *lFound->second = true;
  return true;
}

// Repeated list options accumulate: --kb 1 --kb 2 selects both. Single-valued options such as
// --source, --log or --reboot keep the last value given.
void ReadValue(TCliOptions& aOptions, const QString& aName, const QString& aValue) {
  TSelection& lSelection = aOptions.Selection;
  if (aName == QLatin1String("--kb"))
    lSelection.Kbs << KbNumbers(aName, aValue);
  else if (aName == QLatin1String("--exclude-kb"))
    lSelection.ExcludeKbs << KbNumbers(aName, aValue);
  else if (aName == QLatin1String("--title"))
    AddPattern(lSelection.Title, aName, aValue);
  else if (aName == QLatin1String("--exclude-title"))
    AddPattern(lSelection.ExcludeTitle, aName, aValue);
  else if (aName == QLatin1String("--category"))
    lSelection.Categories << Names(aName, aValue);
  else if (aName == QLatin1String("--exclude-category"))
    lSelection.ExcludeCategories << Names(aName, aValue);
  else if (aName == QLatin1String("--source"))
    ReadSource(aOptions, aValue);
  else if (aName == QLatin1String("--reboot")) {
    // Only these two exact words are accepted; never stores false.
    if (aValue != QLatin1String("never") && aValue != QLatin1String("if-required"))
      throw ECliUsage(
          QStringLiteral("--reboot: \"%1\" is neither never nor if-required").arg(aValue));
    aOptions.RebootIfRequired = aValue == QLatin1String("if-required");
  } else if (aName == QLatin1String("--log"))
    aOptions.LogFile = aValue;
  else if (aName == QLatin1String("--rules-file"))
    aOptions.RulesFile = QFileInfo(aValue).absoluteFilePath();
  else if (aName == QLatin1String("--task-timeout"))
    aOptions.TaskTimeoutSeconds = Seconds(aName, aValue);
  else if (aName == QLatin1String("--task-folder"))
    aOptions.TaskFolder = aValue;
  else if (aName == QLatin1String("--automatic-updates")) {
    // The value stored is the name's position in AutomaticUpdatesNames, so "notify" becomes 2;
    // reordering that list changes what every stored value means.
    const int lIndex = AutomaticUpdatesNames().indexOf(aValue);
    if (lIndex < 0)
      throw ECliUsage(QStringLiteral("--automatic-updates: \"%1\" is none of %2")
                          .arg(aValue, AutomaticUpdatesNames().join(QStringLiteral(", "))));
    aOptions.AutomaticUpdates = lIndex;
  } else if (aName == QLatin1String("--drivers"))
    aOptions.Drivers = OnOff(aName, aValue);
  else if (aName == QLatin1String("--released-within"))
    aOptions.Rule.ReleasedWithinDays = Days(aName, aValue);
  else if (aName == QLatin1String("--html"))
    aOptions.HtmlFile = aValue;
  else
    aOptions.MicrosoftUpdate = OnOff(aName, aValue);
}

// Options that only some verbs use are refused elsewhere, so that a mistyped command line does
// not run as something else.
void CheckFitsVerb(const TCliOptions& aOptions) {
  // The checks run in this order and the first failure wins, so a command line breaking several
  // rules reports only the earliest.
  if (!aOptions.HtmlFile.isEmpty() && aOptions.Verb != TCliVerb::Report)
    throw ECliUsage(QStringLiteral("%1: --html belongs to the report verb").arg(aOptions.VerbName));
  // True when any of the three settings options was given.
  const bool lSettings = aOptions.AutomaticUpdates || aOptions.Drivers || aOptions.MicrosoftUpdate;
  if (lSettings && aOptions.Verb != TCliVerb::Settings)
    throw ECliUsage(QStringLiteral("%1: the settings' options belong to the settings verb")
                        .arg(aOptions.VerbName));
  // --installed and --hidden change what search lists, so they are refused for every other verb.
  if ((aOptions.Installed || aOptions.Hidden) && aOptions.Verb != TCliVerb::Search)
    throw ECliUsage(QStringLiteral("%1: --installed and --hidden belong to the search verb")
                        .arg(aOptions.VerbName));
  if (aOptions.Installed && aOptions.Hidden)
    throw ECliUsage(QStringLiteral("search: --installed and --hidden exclude each other"));
  // A verb that acts must select something: without --all or an inclusion it would otherwise act
  // on nothing.
  if (aOptions.Acts() && !aOptions.Selection.Selects())
    throw ECliUsage(QStringLiteral("%1: nothing selected; give --kb, --title, --category or --all")
                        .arg(aOptions.VerbName));
  const TSelection& lSelection = aOptions.Selection;
  // Options that only shape a search: a selection, a source, superseded updates or licence
  // acceptance.
  const bool lSearchOptions = lSelection.Given() || aOptions.Source != TSourceKind::Default ||
                              aOptions.IncludeSuperseded || aOptions.AcceptLicences;
  // Rules is exempt because rules add reuses --kb, --title and --category as a rule's criteria;
  // CheckRulesVerb then decides which of these it allows.
  if (lSearchOptions && !aOptions.Searches() && aOptions.Verb != TCliVerb::Rules)
    throw ECliUsage(QStringLiteral("%1: the selection and the source belong to the verbs that "
                                   "search")
                        .arg(aOptions.VerbName));
  // --ignore-rules only affects a search, so it is refused for verbs that don't search.
  if (aOptions.IgnoreRules && !aOptions.Searches())
    throw ECliUsage(QStringLiteral("%1: --ignore-rules belongs to the verbs that search")
                        .arg(aOptions.VerbName));
  // Seconds never returns less than 1, so a timeout that was given always tests true here.
  if (aOptions.TaskTimeoutSeconds && !aOptions.ViaTask)
    throw ECliUsage(QStringLiteral("--task-timeout belongs to --via-task"));
  // A run given --task-folder is taken to be a task's own run, and it may not start another task.
  if (aOptions.ViaTask && !aOptions.TaskFolder.isEmpty())
    throw ECliUsage(QStringLiteral("--via-task: a task's run can't start a task of its own"));
  const TUpdateRule& lRule = aOptions.Rule;
  // Options that make sense only for a rule being added.
  const bool lRuleOnly = lRule.Drivers || lRule.Optional || lRule.ReleasedWithinDays > 0 ||
                         aOptions.KeepOut || aOptions.Disabled;
  // RulesAction comes from bare words, which only the rules verb accepts, so it is empty for every
  // other verb; these options therefore throw everywhere except rules add.
  if (lRuleOnly && aOptions.RulesAction != QLatin1String("add"))
    throw ECliUsage(QStringLiteral("%1: --match-drivers, --match-optional, --released-within, "
                                   "--keep-out and --disabled belong to rules add")
                        .arg(aOptions.VerbName));
}

// The rules verb takes its action and a rule's name; the criteria only for add, and none of the
// options of a search or a run.
void CheckRulesVerb(const TCliOptions& aOptions) {
  // Runs after CheckFitsVerb, so the checks shared with other verbs have already passed.
  const QString& lAction = aOptions.RulesAction;
  if (!RulesActions().contains(lAction))
    throw ECliUsage(QStringLiteral("rules: give one of %1").arg(RulesActions().join(", ")));
  const bool lNamed = !aOptions.Rule.Name.isEmpty();
  // list must have no name and every other action must have one. For example, "rules list foo"
  // reports an unexpected argument, while "rules remove" asks for the name.
  if (lNamed == (lAction == QLatin1String("list")))
    throw ECliUsage(
        lNamed ? QStringLiteral("rules list: unexpected argument \"%1\"").arg(aOptions.Rule.Name)
               : QStringLiteral("rules %1: give the rule's name").arg(lAction));
  const TSelection& lSelection = aOptions.Selection;
  // Title is an optional pattern, so only its presence is tested.
  const bool lCriteria =
      !lSelection.Kbs.isEmpty() || lSelection.Title || !lSelection.Categories.isEmpty();
  if (lCriteria && lAction != QLatin1String("add"))
    throw ECliUsage(
        QStringLiteral("rules %1: --kb, --title and --category belong to rules add").arg(lAction));
  // Every selection, source and run option that a rule can't use; any one of them refuses the
  // whole command line.
  const bool lRunOptions = lSelection.All || !lSelection.ExcludeKbs.isEmpty() ||
                           lSelection.ExcludeTitle || !lSelection.ExcludeCategories.isEmpty() ||
                           lSelection.NoDrivers || lSelection.SkipOptional ||
                           aOptions.Source != TSourceKind::Default || aOptions.IncludeSuperseded ||
                           aOptions.RebootIfRequired || aOptions.Check || aOptions.AcceptLicences ||
                           !aOptions.LogFile.isEmpty() || aOptions.ViaTask;
  if (lRunOptions)
    throw ECliUsage(QStringLiteral("rules: only the criteria of a rule, --keep-out, --disabled, "
                                   "--rules-file, --json and --quiet belong to it"));
}

// A log that can't be written is refused before the run, which would lose it otherwise.
void CheckLogFile(const QString& aPath) {
  // An empty path means no log file was asked for.
  if (aPath.isEmpty())
    return;
  QFile lFile(aPath);
  // Opening for append creates a missing file and leaves an existing one untouched; the file
  // closes when lFile leaves scope, so this opening only tests that the log can be written.
  if (!lFile.open(QIODevice::Append))
    throw ECliUsage(
        QStringLiteral("--log: \"%1\" can't be written: %2").arg(aPath, lFile.errorString()));
}

// The rule that rules add keeps: its name and the criteria given.
void MakeRule(TCliOptions& aOptions) {
  // Reached only for the rules verb, after CheckRulesVerb has refused criteria for every action
  // but add.
  TUpdateRule& lRule = aOptions.Rule;
  const TSelection& lSelection = aOptions.Selection;
  lRule.Kbs = lSelection.Kbs;
  // Repeated --title options are stored as their single combined pattern; no --title gives an
  // empty string.
  lRule.TitlePattern = lSelection.Title ? lSelection.Title->pattern() : QString();
  lRule.Categories = lSelection.Categories;
  // Hiding is the default; --keep-out only keeps matching updates out of the selection.
  lRule.Action = aOptions.KeepOut ? TRuleAction::KeepOutOfSelection : TRuleAction::Hide;
  lRule.Enabled = !aOptions.Disabled;
}

} // namespace

// True only for names in ValueOptions, so flags such as --json get false, while --html gets true.
bool TakesValue(const QString& aName) {
  return ValueOptions().contains(aName);
}

// Exact match against the verb map's keys.
bool IsVerbName(const QString& aName) {
  return Verbs().count(aName) > 0;
}

// The five verbs that change updates on the machine; Searches adds search to them.
bool TCliOptions::Acts() const {
  return Verb == TCliVerb::Download || Verb == TCliVerb::Install || Verb == TCliVerb::Uninstall ||
         Verb == TCliVerb::Hide || Verb == TCliVerb::Unhide;
}

bool TCliOptions::Searches() const {
  return Verb == TCliVerb::Search || Acts();
}

// Acting on updates, changing a setting, a restart (also one --reboot if-required may make) and
// the agent's own update; a --check run changes nothing.
bool TCliOptions::NeedsAdministrator() const {
  // True when any of the three settings options was given.
  const bool lChangesSettings = AutomaticUpdates || Drivers || MicrosoftUpdate;
  // A --check run never needs an administrator; otherwise acting, restarting (including a restart
  // --reboot if-required may make), updating the agent or changing a setting does.
  return !Check &&
         (Acts() || RebootIfRequired || Verb == TCliVerb::Reboot || Verb == TCliVerb::AgentUpdate ||
          (Verb == TCliVerb::Settings && lChangesSettings));
}

// The order is meaningful: a name's index is what --automatic-updates stores.
const QStringList& AutomaticUpdatesNames() {
  static const QStringList sNames{"not-configured", "disabled", "notify", "download-only"};
  return sNames;
}

// Reads the command line in one pass, checking as it goes, and only then runs the whole-line
// checks.
TCliOptions ParseCliOptions(const QStringList& aArguments) {
  TCliOptions lOptions;
  qsizetype i = 0;
  // The first argument is taken as the verb only when it doesn't start with "--". Otherwise no
  // verb is set, and only --help or --version avoid the "no verb given" error.
  if (!aArguments.isEmpty() && !aArguments[0].startsWith(QLatin1String("--"))) {
    lOptions.VerbName = aArguments[0];
    lOptions.Verb = VerbNamed(lOptions.VerbName);
    i = 1;
  }
  // The rules verb's action and rule name come as words of their own.
  QStringList lWords;
  for (; i < aArguments.size(); ++i) {
    const QString& lArgument = aArguments[i];
    // A bare word is an input file or folder for report, or one of at most two words, the action
    // and the rule's name, for rules. For any other verb, or as a third word for rules, it throws.
    if (!lArgument.startsWith(QLatin1String("--"))) {
      if (lOptions.Verb == TCliVerb::Report) {
        lOptions.ReportInputs << lArgument;
        continue;
      }
      if (lOptions.Verb != TCliVerb::Rules || lWords.size() == 2)
        throw ECliUsage(QStringLiteral("unexpected argument \"%1\" (see --help)").arg(lArgument));
      lWords << lArgument;
      continue;
    }
    // Split at the first '=', so "--title=a=b" gives the name --title and the value "a=b".
    const qsizetype lEquals = lArgument.indexOf(QLatin1Char('='));
    const QString lName = lEquals < 0 ? lArgument : lArgument.left(lEquals);
    // Checked before flags are read, so even a valid flag like --all is refused for report.
    if (lOptions.Verb == TCliVerb::Report && !ReportOptions().contains(lName))
      throw ECliUsage(
          QStringLiteral("report: \"%1\" doesn't belong to it; it takes files, folders, --html "
                         "and --json")
              .arg(lName));
    // A flag is only a flag without '='. "--all=yes" skips ReadFlag and is then refused as an
    // unknown option, since --all isn't in ValueOptions.
    if (lEquals < 0 && ReadFlag(lOptions, lName))
      continue;
    if (!ValueOptions().contains(lName))
      throw ECliUsage(QStringLiteral("unknown option \"%1\" (see --help)").arg(lName));
    QString lValue;
    // Without '=', the next argument is consumed even when it starts with "--": "--kb --all" reads
    // "--all" as a KB value, and KbNumbers throws.
    if (lEquals >= 0)
      lValue = lArgument.mid(lEquals + 1);
    else if (i + 1 < aArguments.size())
      lValue = aArguments[++i];
    else
      throw ECliUsage(QStringLiteral("%1: a value is missing").arg(lName));
    // An unset variable in a script must not widen a selection to every update.
    if (lValue.trimmed().isEmpty())
      throw ECliUsage(QStringLiteral("%1: the value is empty").arg(lName));
    // Every value reaching ReadValue is non-blank and belongs to a name in ValueOptions.
    ReadValue(lOptions, lName, lValue);
  }
  // Returns before the verb requirement and the whole-line checks, so a help or version request
  // still parses even when options conflict. Unknown options and bad values were already refused
  // in the loop.
  if (lOptions.Help || lOptions.Version)
    return lOptions;
  if (lOptions.VerbName.isEmpty())
    throw ECliUsage(QStringLiteral("no verb given (see --help)"));
  // value() yields an empty string when a word is missing, and CheckRulesVerb reports that case.
  lOptions.RulesAction = lWords.value(0);
  lOptions.Rule.Name = lWords.value(1);
  // The fit checks run before the report and rules checks, so their messages take precedence.
  CheckFitsVerb(lOptions);
  if (lOptions.Verb == TCliVerb::Report && lOptions.ReportInputs.isEmpty())
    throw ECliUsage(QStringLiteral("report: give the result files or folders to read"));
  if (lOptions.Verb == TCliVerb::Rules) {
    CheckRulesVerb(lOptions);
    MakeRule(lOptions);
  }
  // Last, so that the log file is opened, and possibly created, only for a command line that
  // passed every other check.
  CheckLogFile(lOptions.LogFile);
  return lOptions;
}

// With no verb, gives the full usage; with a verb, only what that verb takes.
QString CliUsage(const std::optional<TCliVerb>& aVerb) {
  QString lText;
  // The map is sorted, so the verbs come out alphabetically.
  for (const auto& [lName, lInfo] : Verbs()) {
    if (aVerb && lInfo.Verb != *aVerb)
      continue;
    if (aVerb)
      lText += QStringLiteral("Usage: corvalle-cli %1 [options]\n\n%2.\n\n")
                   .arg(lName, QString::fromLatin1(lInfo.Summary));
    else
      lText += QStringLiteral("  %1 %2\n").arg(lName, -14).arg(QString::fromLatin1(lInfo.Summary));
  }
  // Prepended after the loop, so the header comes before the verb lines; the appended newline
  // separates them from the sections that follow.
  if (!aVerb)
    lText
        .prepend(QStringLiteral("Usage: corvalle-cli VERB [options]   (VERB --help for one verb)\n"
                                "       corvalle-cli --version\n\nVerbs:\n"))
        .append(QLatin1Char('\n'));
  if (!aVerb || *aVerb == TCliVerb::Rules)
    lText += QStringLiteral("Rules (docs/rules.md):\n") + QString::fromLatin1(RulesHelp);
  if (!aVerb || *aVerb == TCliVerb::Report)
    lText += QStringLiteral("Report:\n") + QString::fromLatin1(ReportHelp);
  // A comparison between an optional and a value is false when the optional is empty, so the full
  // usage goes on. Rules and report stop here, without the settings and common help, since they
  // take none of those options.
  if (aVerb == TCliVerb::Rules || aVerb == TCliVerb::Report)
    return lText;
  if (!aVerb || *aVerb == TCliVerb::Settings)
    lText += QString::fromLatin1(SettingsHelp);
  // Every other case ends with the common options, the exit codes and the environment.
  return lText + QString::fromLatin1(CommonHelp);
}
