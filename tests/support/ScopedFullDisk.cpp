/*
 * Replaces SecureFile's write function with one that spends a shared byte budget, and puts the
 * previous function back on destruction.
 */
#include "support/ScopedFullDisk.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <unistd.h>

ScopedFullDisk::ScopedFullDisk(std::size_t room, bool zeroWrites)
{
    auto left = std::make_shared<std::atomic<std::size_t>>(room);
    m_previous = SecureFile::exchangeWriteFunction([left, zeroWrites](int fd, const void *data, size_t size) {
        // With room 10, three writes of 6 bytes write 6, then 4, then fail.
        const std::size_t allowed = std::min(size, left->load());
        if (allowed == 0) {
            if (zeroWrites) {
                return ssize_t(0);
            }
            errno = ENOSPC;
            return ssize_t(-1);
        }
        const ssize_t written = ::write(fd, data, allowed);
        if (written > 0) {
            *left -= std::size_t(written);
        }
        return written;
    });
}

ScopedFullDisk::~ScopedFullDisk()
{
    SecureFile::exchangeWriteFunction(std::move(m_previous));
}
