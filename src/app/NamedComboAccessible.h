#pragma once

#include <QAccessibleWidget>

class QComboBox;

// A drop-down list announced by its name ("Font size") with the selected entry as its
// value. Qt's own interface names a list after its selected entry on this platform, which
// leaves a screen reader user hearing "10" with no idea what it is.
class NamedComboAccessible : public QAccessibleWidget
{
public:
    explicit NamedComboAccessible(QComboBox *list);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
};
