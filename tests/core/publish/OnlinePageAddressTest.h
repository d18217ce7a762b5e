#pragma once

#include <QObject>

// The address the Browse Online command opens.
class OnlinePageAddressTest : public QObject
{
    Q_OBJECT
private slots:
    void address_data();
    void address();
};
