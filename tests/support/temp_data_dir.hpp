#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace brivanta::testing {

// A private, empty data directory for one test, removed afterwards. `set_as_environment()` points
// BRIVANTA_DATA_DIR at it until the object dies; call it before the test starts any thread.
class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // "BRIVANTA_DATA_DIR=<path>", for the environment of a child process.
    std::string environment_entry() const;

    void set_as_environment();

private:
    std::filesystem::path path_;
    std::optional<std::optional<std::string>> previous_;  // set once the environment was changed
};

// A helper program built beside the test programs (tests/<area>/peers/<name>.cpp).
std::filesystem::path test_peer_path(const std::string& name);

}  // namespace brivanta::testing
