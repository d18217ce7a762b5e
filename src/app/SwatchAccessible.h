#pragma once

#include <QAccessibleWidget>

class ColorSwatch;

// A colour swatch as assistive technology sees it: a button named after the colour it
// sets, which can be pressed to open the colour chooser.
class SwatchAccessible : public QAccessibleWidget
{
public:
    explicit SwatchAccessible(ColorSwatch *swatch);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
};
