#pragma once

#include <utility>

namespace brivanta::core {

// The owner of one open file descriptor: it closes it when dropped. Wrap a descriptor on the line
// that obtains it, and nobody closes by hand afterwards:
//   UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
//   if (!fd) return Error::from_errno(errno, {"打开文件", "opening the file"});
// Dropping or resetting never changes errno, so an error path may read the errno of its failed
// call after the descriptors it held are gone.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    // -1 when empty (a failed open is an empty owner).
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    // Gives the descriptor up without closing it.
    int release() { return std::exchange(fd_, -1); }
    // Closes the descriptor held, if any, and takes `fd` instead.
    void reset(int fd = -1);
    // Closes now and tells how: 0, or the errno of close. The descriptor is gone either way (Linux
    // frees it even when close fails), so there is nothing to retry; a file system that reports
    // a lost write only at close still gets heard.
    int close();

private:
    int fd_ = -1;
};

}  // namespace brivanta::core
