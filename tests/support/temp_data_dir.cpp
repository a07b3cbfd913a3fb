/*
 * Makes a uniquely named directory when the object is built and deletes it with its contents when
 * the object goes, and locates helper programs by name.
 */
#include "support/temp_data_dir.hpp"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "core/environment.hpp"
#include "platform/process.hpp"

namespace brivanta::testing {

TempDataDir::TempDataDir(const std::filesystem::path& parent) {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer; afterwards
    // pattern holds the real path.
    std::string pattern = (parent / "lumetra-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDataDir::~TempDataDir() {
    // Taking an error code keeps remove_all from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDataDir::environment_entry() const {
    return core::environment_entry(&core::Environment::data_dir, path_.string());
}

std::filesystem::path test_peer_path(const std::string& name) {
    auto path = platform::sibling_program_path(name);
    if (!path) throw std::runtime_error("cannot find the test programs' folder");
    return *path;
}

}  // namespace brivanta::testing
