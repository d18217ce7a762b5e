#pragma once

#include <QString>

// The live view as the user sets it up: off by default, this computer only unless asked.
struct LiveViewOptions
{
    enum class Reach {
        ThisComputer, // the loopback address
        LocalNetwork, // every address of this computer
        Address, // the one named
    };

    bool enabled = false;
    Reach reach = Reach::ThisComputer;
    QString address; // with Reach::Address
    int port = 8080;
    int maxViewers = 16;
    int framesPerSecond = 10;
    bool captions = true;
    QString certificateFile; // both set: HTTPS
    QString privateKeyFile;
};
