#pragma once

#include <QString>

#include <chrono>
#include <memory>

// One running copy per profile: a lock file beside the profile's settings file, held with
// flock() for as long as the holder runs. The kernel lets go of it on any exit, a crash or SIGKILL
// included, so a lock is never left behind. The file names the holder (its process id and
// program) for the one that is refused.
class ProfileLock
{
public:
    ~ProfileLock();
    ProfileLock(const ProfileLock &) = delete;
    ProfileLock &operator=(const ProfileLock &) = delete;

    struct Taken
    {
        std::unique_ptr<ProfileLock> lock; // null: refused
        QString refusal; // for the user: who holds it, or why it could not be taken
    };
    // Tries for up to `wait` (a one-shot run may wait for another one-shot to finish).
    static Taken take(const QString &program, std::chrono::milliseconds wait = {});

    static QString path(); // of the current profile's lock file

private:
    explicit ProfileLock(int descriptor)
        : m_descriptor(descriptor)
    { }

    int m_descriptor;
};
