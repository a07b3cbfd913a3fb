#include "support/temp_data_dir.hpp"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "platform/process.hpp"

namespace brivanta::testing {

TempDataDir::TempDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumetra-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDataDir::~TempDataDir() {
    if (previous_) {
        if (*previous_) {
            ::setenv("BRIVANTA_DATA_DIR", (*previous_)->c_str(), 1);
        } else {
            ::unsetenv("BRIVANTA_DATA_DIR");
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDataDir::environment_entry() const { return "BRIVANTA_DATA_DIR=" + path_.string(); }

void TempDataDir::set_as_environment() {
    if (!previous_) {
        const char* old = std::getenv("BRIVANTA_DATA_DIR");
        previous_ = old ? std::optional<std::string>(old) : std::nullopt;
    }
    ::setenv("BRIVANTA_DATA_DIR", path_.c_str(), 1);
}

std::filesystem::path test_peer_path(const std::string& name) {
    auto path = platform::sibling_program_path(name);
    if (!path) throw std::runtime_error("cannot find the test programs' folder");
    return *path;
}

}  // namespace brivanta::testing
