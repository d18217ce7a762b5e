/*
 * Maps the three check states to stored numbers and back, and replaces the usual three-step click
 * cycle with two steps.
 */
#include "ToggleCheckBox.h"

ToggleCheckBox::ToggleCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    setTristate(true);
}

int ToggleCheckBox::value() const
{
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

bool ToggleCheckBox::setValue(int value)
{
    // Indexed by the stored value, so the order must match value().
    static constexpr Qt::CheckState states[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    if (value < 0 || value > 2)
        return false;
    setCheckState(states[value]);
    return true;
}

// A click on grey turns the box on.
void ToggleCheckBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
