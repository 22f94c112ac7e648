#pragma once

#include "Core/Security/SecureFile.h"

#include <cstddef>

// Plays a disk that fills up under the client's own file writes: they go through until room bytes have been
// written in all, the write that reaches the limit is cut short, and every later one fails with ENOSPC
// (or, with zeroWrites, writes nothing and reports 0).
class ScopedFullDisk
{
public:
    explicit ScopedFullDisk(std::size_t room, bool zeroWrites = false);
    ~ScopedFullDisk();
    ScopedFullDisk(const ScopedFullDisk &) = delete;
    ScopedFullDisk &operator=(const ScopedFullDisk &) = delete;

private:
    SecureFile::WriteFunction m_previous;
};
