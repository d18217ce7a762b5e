#pragma once

#include <QString>

#include <functional>
#include <optional>

// Hands the program over to the separate updater "Patchwell" in the program's folder, started
// in that folder.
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

    // The updater reads the files the program writes at every start in filesFolder; they
    // are beside it when the program's folder is writable. When they are not, the program
    // lives where it cannot write (an installed copy), and no updater could replace it there.
    Failure run(const QString &programFolder, const QString &filesFolder) const;

    // An installed copy (a Debian package) is kept up to date by the package manager that
    // installed it: no updater lies beside it, and nothing may replace files a package owns.
    // For such a copy this is the text to show instead of handing over; else nullopt.
    static std::optional<QString> packageManagedNote(const QString &programFolder);

    static bool startDetached(const QString &program, const QString &workingFolder);

private:
    static Failure replaceUpdater(const QString &programFolder);

    Starter m_starter;
};
