#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>

// The few kernel calls the V4L2 device makes, behind one interface so that its logic can
// run against a scripted driver. Each call behaves like its POSIX namesake: -1 (or
// MAP_FAILED) and errno on failure. Calls may come from the capture thread.
class KernelSeam
{
public:
    virtual ~KernelSeam() = default;

    virtual int open(const char *path, int flags) = 0;
    virtual int close(int fd) = 0;
    virtual int ioctl(int fd, unsigned long request, void *arg) = 0;
    virtual void *mmap(std::size_t length, int fd, std::int64_t offset) = 0; // shared, read/write
    virtual int munmap(void *address, std::size_t length) = 0;
    virtual int poll(pollfd *fds, nfds_t count, int timeoutMs) = 0;
};
