// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// A descriptor that closes itself.
#pragma once

namespace protocol {

class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : fd(fd) { }
    ~Fd() { reset(); }
    Fd(Fd &&other) noexcept : fd(other.release()) { }
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            reset();
            fd = other.release();
        }
        return *this;
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    int release()
    {
        const int old = fd;
        fd = -1;
        return old;
    }
    // Closes, keeping errno as it was.
    void reset();

private:
    int fd = -1;
};

} // namespace protocol
