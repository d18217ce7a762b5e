#pragma once

#include <QObject>

// The mailto links and the web pages of the Help menu.
class LinksTest : public QObject
{
    Q_OBJECT
private slots:
    void capturedImage_data();
    void capturedImage();
    void author();
    void helpPages_data();
    void helpPages();
};
