#pragma once

// How pictures are published beyond the upload's own server text; today only what object
// storage needs.
struct PublishingOptions
{
    // Objects are private to the access key unless marked readable by anybody.
    bool publicRead = false;
};
