#include "platform/dynamic_library.hpp"

#include <dlfcn.h>

#include <string>
#include <utility>

#include "platform/process.hpp"

namespace brivanta::platform {

namespace {

std::string last_dl_error() {
    const char* text = dlerror();
    return text ? std::string(text) : std::string("unknown loader error");
}

} // namespace

core::Result<DynamicLibrary> DynamicLibrary::open(const std::filesystem::path& path) {
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const std::string reason = last_dl_error();
        return core::Error::unavailable(
            {"动态库加载失败：" + reason, "Cannot load library: " + reason});
    }
    return DynamicLibrary(handle);
}

core::Result<DynamicLibrary> DynamicLibrary::open_beside_program(std::string_view file_name) {
    BRIVANTA_TRY(const auto path, sibling_program_path(file_name));
    return open(path);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        if (handle_) dlclose(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary() {
    if (handle_) dlclose(handle_);
}

core::Result<void*> DynamicLibrary::symbol(std::string_view name) const {
    if (!handle_) return core::Error::internal("动态库句柄为空");
    const std::string owned(name);
    dlerror();
    void* address = dlsym(handle_, owned.c_str());
    if (!address) {
        const std::string reason = last_dl_error();
        return core::Error::not_found({"动态库缺少导出符号 " + owned + "：" + reason,
                                       "Library lacks symbol " + owned + ": " + reason});
    }
    return address;
}

} // namespace brivanta::platform
