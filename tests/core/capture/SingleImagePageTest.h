#pragma once

#include <QObject>

// The web page's bytes and how it is written.
class SingleImagePageTest : public QObject
{
    Q_OBJECT
private slots:
    void bytes_data();
    void bytes();
    void windows1252_data();
    void windows1252();
    void writeReplacesWholePage();
    void unchangedPageIsNotRewritten();
    void writeIntoMissingFolderFails();
};
