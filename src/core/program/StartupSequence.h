#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Runs the guarded part of startup. A step reports a failure by returning its reason.
// The first failure abandons that step and runs every step again from the first; the
// repeat happens once. A step that fails again during the repeat is skipped so that the
// window still comes up, and its reason is handed back for the user to see.
class StartupSequence
{
public:
    using Failure = std::optional<QString>;
    struct Step
    {
        QString name;
        std::function<Failure()> run;
    };
    struct Outcome
    {
        bool repeated = false;
        QStringList problems; // "step: reason" of the steps that failed during the repeat
    };

    explicit StartupSequence(std::vector<Step> steps);
    Outcome run() const;

private:
    std::optional<QString> runOnce(QStringList *problems) const;

    std::vector<Step> m_steps;
};
