#pragma once

#include <QColor>

#include <optional>

class QWidget;

// The colour chooser behind every colour swatch: it starts from its own default rather than
// the swatch's colour, and keeps no custom colours between calls (Qt would keep them for the
// process and save them in its own settings). nullopt when the user cancels.
namespace ColorChooser {

std::optional<QColor> ask(QWidget *parent);

} // namespace ColorChooser
