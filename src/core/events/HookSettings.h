#pragma once

#include "HookOptions.h"

// The group "Hooks" of the settings file: for each event a program and its arguments, one
// argument per line, and the time limit they share.
namespace HookSettings {

HookOptions read();
bool write(const HookOptions &options); // false when the file could not be written

// The arguments as the dialog and the file hold them: one per line, so that an argument
// may hold spaces and quotes as they are.
QStringList argumentsFromLines(const QString &text);
QString linesFromArguments(const QStringList &arguments);

} // namespace HookSettings
