/*
 * Runs a modal colour dialog with Qt's shared custom colour slots whitened before it opens and
 * again after it closes, on cancel as on accept.
 */
#include "ColorChooser.h"

#include <QColorDialog>

namespace ColorChooser {

namespace {

void forgetCustomColours()
{
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, Qt::white);
}

} // namespace

std::optional<QColor> ask(QWidget *parent)
{
    forgetCustomColours();
    QColorDialog dialog(parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    forgetCustomColours();
    if (!accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

} // namespace ColorChooser
