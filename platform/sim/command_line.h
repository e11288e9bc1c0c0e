#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// A Windows command line taken apart the way CreateProcess and the C runtime take it apart.
struct TCommandLine {
  QString Program;       // the program's path or name, without quotes
  QString ArgumentText;  // everything after the program, as written
  QStringList Arguments; // ArgumentText split by the C runtime's rules
};

// A quoted program runs to its closing quote. An unquoted one is, like CreateProcess does it,
// the shortest run of blank-separated words that names an existing file (aIsFile), else the
// first word.
TCommandLine ParseCommandLine(const QString& aCommandLine,
                              const std::function<bool(const QString&)>& aIsFile);

// Splits arguments: blanks separate, double quotes group, 2n backslashes before a quote give n
// backslashes, 2n+1 give n and a literal quote.
QStringList SplitArguments(const QString& aText);
