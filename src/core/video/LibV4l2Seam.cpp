#include "LibV4l2Seam.h"

#include <libv4l2.h>
#include <sys/mman.h>

int LibV4l2Seam::open(const char *path, int flags)
{
    return v4l2_open(path, flags);
}

int LibV4l2Seam::close(int fd)
{
    return v4l2_close(fd);
}

int LibV4l2Seam::ioctl(int fd, unsigned long request, void *arg)
{
    return v4l2_ioctl(fd, request, arg);
}

void *LibV4l2Seam::mmap(std::size_t length, int fd, std::int64_t offset)
{
    return v4l2_mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
}

int LibV4l2Seam::munmap(void *address, std::size_t length)
{
    return v4l2_munmap(address, length);
}

int LibV4l2Seam::poll(pollfd *fds, nfds_t count, int timeoutMs)
{
    // libv4l2 has no poll of its own; its file descriptor is the kernel's.
    return ::poll(fds, count, timeoutMs);
}
