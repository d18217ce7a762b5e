#pragma once

#include "KernelSeam.h"

// The real kernel, through libv4l2, which converts the camera's own formats (YUYV, MJPEG,
// Bayer, ...) into the RGB24 we ask for.
class LibV4l2Seam : public KernelSeam
{
public:
    int open(const char *path, int flags) override;
    int close(int fd) override;
    int ioctl(int fd, unsigned long request, void *arg) override;
    void *mmap(std::size_t length, int fd, std::int64_t offset) override;
    int munmap(void *address, std::size_t length) override;
    int poll(pollfd *fds, nfds_t count, int timeoutMs) override;
};
