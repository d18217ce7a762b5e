#include "SwatchAccessible.h"

#include "ColorSwatch.h"

SwatchAccessible::SwatchAccessible(ColorSwatch *swatch)
    : QAccessibleWidget(swatch, QAccessible::Button)
{ }

// The colour itself is what a sighted user reads off the swatch.
QString SwatchAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Description)
        return static_cast<ColorSwatch *>(widget())->color().name();
    return QAccessibleWidget::text(t);
}

QStringList SwatchAccessible::actionNames() const
{
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

// Queued: the chooser is modal, and the caller must not wait for the user to close it.
void SwatchAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction())
        QMetaObject::invokeMethod(widget(), "clicked", Qt::QueuedConnection);
    else
        QAccessibleWidget::doAction(actionName);
}
