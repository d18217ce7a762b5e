#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Which camera's setup this run belongs to. The default profile (no name) keeps the file
// names of a single-camera installation; a named one has its own settings file, keyring
// entries, working folder and archive folder, so that two cameras on one machine never
// share a file. Chosen once at start (--profile NAME or VUESTREL_PROFILE) and kept for
// the whole run.
namespace Profile {

inline constexpr char environmentVariable[] = "VUESTREL_PROFILE";

// Why a name cannot be a profile's (it becomes part of file names): empty when it can.
// Letters, digits, '-' and '_', at most 64 of them.
std::optional<QString> problem(const QString &name);

// The NAME of "--profile NAME" or "--profile=NAME", which it takes out of the arguments;
// null when they hold none, empty when the name is missing.
QString takeFromArguments(QStringList &arguments);

// Makes the profile of this run the one named on the command line (null: not given there),
// else the one in the environment. Empty when done, else why the name was refused.
QString use(const QString &fromCommandLine);

QString name(); // empty for the default profile
bool isDefault();
// "-NAME" for a named profile, nothing for the default: appended to file names.
QString suffix();

} // namespace Profile
