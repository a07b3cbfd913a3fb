#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace brivanta::platform {

using core::Result;

// The POSIX name of a shared object of this user, for a design name such as
// `Local\Brivanta.Capture.IPC.v3.…`: "/lumetra.<uid>.<name>", unsafe characters as '_'. The uid
// keeps two users' objects apart in the one namespace of /dev/shm.
std::string shared_object_name(std::string_view design_name);

// A named block of shared memory (a named file mapping): `shm_open` in this user's namespace,
// mode 0600. The creator made it exclusively (`O_EXCL`), so a name that exists already is never
// taken over; the creator unlinks the name when it drops the block, and the mapping stays valid
// for whoever still holds it. The view is page-aligned and zero-filled when created.
class SharedBlock {
public:
    // Creates the object and maps `size` bytes. A name that exists already is a `busy` error.
    static Result<SharedBlock> create(std::string_view design_name, std::size_t size);
    // Opens an existing object and maps `size` bytes. An object of another user, or one smaller
    // than `size`, is refused.
    static Result<SharedBlock> open(std::string_view design_name, std::size_t size);

    SharedBlock(SharedBlock&& other) noexcept;
    SharedBlock& operator=(SharedBlock&& other) noexcept;
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;
    ~SharedBlock();

    void* data() const { return view_; }
    std::size_t size() const { return size_; }
    const std::string& name() const { return name_; }

private:
    SharedBlock(std::string name, void* view, std::size_t size, bool owner)
        : name_(std::move(name)), view_(view), size_(size), owner_(owner) {}
    void release();

    std::string name_;
    void* view_ = nullptr;
    std::size_t size_ = 0;
    bool owner_ = false;
};

// Removes this user's shared objects whose design name starts with `prefix` and whose owner has
// ended: `owner_pid` reads the owning process id out of the rest of the name (nullopt: not ours
// to judge, kept). A crash skips the unlink of a dropped block; the next start sweeps it. Returns
// how many were removed.
std::size_t sweep_dead_shared_objects(std::string_view prefix,
                                      const std::function<std::optional<int>(std::string_view rest)>& owner_pid);

}  // namespace brivanta::platform
