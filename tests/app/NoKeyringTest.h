/*
 * Declares the test of saving passwords without a keyring.
 */
#pragma once

#include <QObject>

class NoKeyringTest : public QObject
{
    Q_OBJECT
private slots:
    void passwordsAreNeverWrittenInTheClear();
};
