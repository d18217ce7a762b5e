#include "StartupSequence.h"

StartupSequence::StartupSequence(std::vector<Step> steps)
    : m_steps(std::move(steps))
{ }

StartupSequence::Outcome StartupSequence::run() const
{
    Outcome outcome;
    if (!runOnce(nullptr))
        return outcome;
    outcome.repeated = true;
    runOnce(&outcome.problems);
    return outcome;
}

// With no list to collect into, stops at the first failure and returns it; with one,
// records every failure and carries on.
std::optional<QString> StartupSequence::runOnce(QStringList *problems) const
{
    for (const Step &step : m_steps) {
        const Failure failure = step.run();
        if (!failure)
            continue;
        if (!problems)
            return failure;
        problems->append(step.name + QStringLiteral(": ") + *failure);
    }
    return std::nullopt;
}
