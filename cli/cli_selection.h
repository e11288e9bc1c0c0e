#pragma once

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <optional>

// What the command line reads of one update: what it selects by and what it reports.
struct TUpdateFacts {
  QString Id;
  QString Title;
  // Numbers without "KB".
  QStringList Kbs;
  QStringList Categories;
  QString Severity;
  QDateTime Released;
  qint64 Size = 0;
  bool BrowseOnly = false;
  // Windows Update would select it itself.
  bool AutoSelected = true;
  bool Downloaded = false;
  bool Installed = false;
  bool Hidden = false;
  bool Driver = false;
  bool EulaAccepted = true;
  // It must be installed alone.
  bool Exclusive = false;
  // Its work waits for a restart: it was installed or removed and completes at the restart, or
  // a pending restart stood in the way of its installation.
  bool RebootRequired = false;
};

// Which updates a run acts on. Each kind of criterion given must match (any of its values);
// each exclusion that matches leaves the update out. Exclusions alone select nothing: only an
// inclusion or All does.
struct TSelection {
  QStringList Kbs;
  QStringList ExcludeKbs;
  std::optional<QRegularExpression> Title;
  std::optional<QRegularExpression> ExcludeTitle;
  QStringList Categories;
  QStringList ExcludeCategories;
  bool NoDrivers = false;
  // Leaves out what Windows Update would not select itself: updates it doesn't select, and
  // optional (browse-only) ones.
  bool SkipOptional = false;
  bool All = false;

  // An inclusion or All was given: an action has something to act on.
  bool Selects() const;
  // Any criterion, inclusion or exclusion, was given.
  bool Given() const;
  // The options that leave aUpdate out, by their names without dashes ("kb", "exclude_title",
  // "accept_licences", ...); none when it is selected. aNeedsLicence: the run installs and
  // licences are not accepted for it, so an update whose licence isn't accepted is left out.
  QStringList FilteredReasons(const TUpdateFacts& aUpdate, bool aNeedsLicence) const;
};
