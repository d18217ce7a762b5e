/*
 * Declares the profile tests; Qt Test calls cleanup() after each, which returns to the default
 * profile.
 */
#pragma once

#include <QObject>

class ProfileTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void names_data();
    void names();
    void namedProfileHasFilesOfItsOwn();
    void keyringEntriesAreTheProfiles();
    void lockIsHeldUntilReleased();
};
