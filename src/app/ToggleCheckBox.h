#pragma once

#include <QCheckBox>

// A check box with the three stored states 0 (off), 1 (on) and 2 (grey). The grey state
// comes only from stored settings; a click by the user toggles between off and on.
class ToggleCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit ToggleCheckBox(QWidget *parent = nullptr);

    int value() const;
    bool setValue(int value); // false (and unchanged) for anything but 0, 1 or 2

protected:
    void nextCheckState() override;
};
