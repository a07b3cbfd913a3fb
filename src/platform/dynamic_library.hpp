#pragma once

#include <filesystem>
#include <string_view>
#include <utility>

#include "core/error.hpp"

namespace brivanta::platform {

// A shared library loaded at run time (dlopen with RTLD_NOW | RTLD_LOCAL). Symbols stay valid only
// while the object lives; `release_forever()` keeps the library mapped for the rest of the process
// for callers whose function tables outlive any owner.
class DynamicLibrary {
public:
    static core::Result<DynamicLibrary> open(const std::filesystem::path& path);
    // A plug-in of our own in the running program's folder, opened by its absolute path, so the
    // loader searches no folder (least of all the working one) and no outside input names it.
    static core::Result<DynamicLibrary> open_beside_program(std::string_view file_name);

    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    // The address of an exported symbol, or an error naming it.
    core::Result<void*> symbol(std::string_view name) const;
    // The exported function `name` into `slot`, a pointer of the function's own type.
    template <class Fn> core::Result<void> bind(std::string_view name, Fn& slot) const {
        auto address = symbol(name);
        if (!address) return std::unexpected(std::move(address).error());
        slot = reinterpret_cast<Fn>(*address);
        return {};
    }

    void release_forever() { handle_ = nullptr; }

private:
    explicit DynamicLibrary(void* handle) : handle_(handle) {}

    void* handle_ = nullptr;
};

} // namespace brivanta::platform
