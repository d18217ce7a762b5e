/*
 * Reports a combo box's current entry as its value and offers a show-menu action ahead of the
 * inherited ones, leaving other requests to QAccessibleWidget.
 */
#include "NamedComboAccessible.h"

#include <QComboBox>

NamedComboAccessible::NamedComboAccessible(QComboBox *list)
    : QAccessibleWidget(list, QAccessible::ComboBox)
{ }

QString NamedComboAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return static_cast<QComboBox *>(widget())->currentText();
    return QAccessibleWidget::text(t);
}

QStringList NamedComboAccessible::actionNames() const
{
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
}

void NamedComboAccessible::doAction(const QString &actionName)
{
    // Queued, so doAction returns before the popup opens; if the list is deleted first, the call
    // is dropped with it.
    if (actionName == showMenuAction())
        QMetaObject::invokeMethod(
            widget(), [list = static_cast<QComboBox *>(widget())] { list->showPopup(); },
            Qt::QueuedConnection);
    else
        QAccessibleWidget::doAction(actionName);
}
