#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QSoundEffect;

// Plays the program's short sounds without waiting for them. A sound file that is not
// there gives the system beep instead. Each sound's player is made once and reused.
class Sounds : public QObject
{
    Q_OBJECT
public:
    explicit Sounds(QObject *parent = nullptr);
    ~Sounds() override;

    void play(const QString &file); // relative names resolve against the current folder
    void beep();

signals:
    void played(const QString &file);
    void beeped();

private:
    std::map<QString, QSoundEffect *> m_effects;
};
