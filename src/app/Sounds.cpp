/*
 * Starts a sound file, or beeps when the name is not a file, and signals which of the two
 * happened.
 */
#include "Sounds.h"

#include <QApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

Sounds::Sounds(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("sounds"));
}

Sounds::~Sounds() = default;

void Sounds::play(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile()) {
        beep();
        return;
    }
    // A reference into the map: a new name gets a null slot, and the assignment below fills it.
    // The players are children of this object, which deletes them.
    QSoundEffect *&effect = m_effects[file];
    if (!effect)
        effect = new QSoundEffect(this);
    // Set every time: the file may have been replaced since the last play.
    effect->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    effect->play();
    emit played(file);
}

void Sounds::beep()
{
    QApplication::beep();
    emit beeped();
}
