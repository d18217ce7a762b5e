#pragma once

#include <QString>

#include <functional>
#include <optional>

// Hands the program over to the separate updater "Patchwell" in the program's folder.
// A freshly downloaded "Update" takes the updater's place first. Whatever was done before
// a failure stays done; the caller closes the program only on success.
class OnlineUpdate
{
public:
    // Starts program (an absolute path) in workingFolder without waiting for it and
    // without a shell; false when it could not be started.
    using Starter = std::function<bool(const QString &program, const QString &workingFolder)>;
    using Failure = std::optional<QString>; // the reason, ready to show

    static constexpr char UpdaterName[] = "Patchwell";
    static constexpr char ReplacementName[] = "Update";

    explicit OnlineUpdate(Starter starter = startDetached);

    Failure run(const QString &programFolder) const;

    static bool startDetached(const QString &program, const QString &workingFolder);

private:
    static Failure replaceUpdater(const QString &programFolder);

    Starter m_starter;
};
