#include "LibV4l2Seam.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <mutex>

namespace {

// libv4l2 and the converters it brings cost a share of a one-shot run's start, and a run
// with the test pattern or no camera has no use for them: they are loaded by the first
// real device. Without libv4l2 the kernel's own calls stand in, without its conversions.
struct LibV4l2
{
    int (*open)(const char *, int, ...) = ::open;
    int (*close)(int) = ::close;
    int (*ioctl)(int, unsigned long, ...) = ::ioctl;
    void *(*mmap)(void *, size_t, int, int, int, int64_t) = ::mmap64;
    int (*munmap)(void *, size_t) = ::munmap;
};

template<typename F> void resolve(void *library, const char *name, F &function)
{
    if (void *symbol = dlsym(library, name))
        function = reinterpret_cast<F>(symbol);
}

const LibV4l2 &libv4l2()
{
    static LibV4l2 calls;
    static std::once_flag once;
    std::call_once(once, [] {
        void *library = dlopen("libv4l2.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!library)
            return;
        resolve(library, "v4l2_open", calls.open);
        resolve(library, "v4l2_close", calls.close);
        resolve(library, "v4l2_ioctl", calls.ioctl);
        resolve(library, "v4l2_mmap", calls.mmap);
        resolve(library, "v4l2_munmap", calls.munmap);
    });
    return calls;
}

} // namespace

int LibV4l2Seam::open(const char *path, int flags)
{
    return libv4l2().open(path, flags);
}

int LibV4l2Seam::close(int fd)
{
    return libv4l2().close(fd);
}

int LibV4l2Seam::ioctl(int fd, unsigned long request, void *arg)
{
    return libv4l2().ioctl(fd, request, arg);
}

void *LibV4l2Seam::mmap(std::size_t length, int fd, std::int64_t offset)
{
    return libv4l2().mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
}

int LibV4l2Seam::munmap(void *address, std::size_t length)
{
    return libv4l2().munmap(address, length);
}

int LibV4l2Seam::poll(pollfd *fds, nfds_t count, int timeoutMs)
{
    // libv4l2 has no poll of its own; its file descriptor is the kernel's.
    return ::poll(fds, count, timeoutMs);
}
