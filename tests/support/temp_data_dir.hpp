#pragma once

#include <filesystem>
#include <string>

namespace brivanta::testing {

// A private, empty data directory for one test, removed afterwards. Code under test is handed its
// path (or an environment naming it); the process environment is never changed.
class TempDataDir {
public:
    // Under `parent` (by default the temporary folder).
    explicit TempDataDir(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // "BRIVANTA_DATA_DIR=<path>", for the environment of a child process.
    std::string environment_entry() const;

private:
    std::filesystem::path path_;
};

// A helper program built beside the test programs (tests/<area>/peers/<name>.cpp).
std::filesystem::path test_peer_path(const std::string& name);

}  // namespace brivanta::testing
