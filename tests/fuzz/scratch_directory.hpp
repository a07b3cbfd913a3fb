#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The private folder of one fuzz process under the temporary folder (run-fuzzers.sh gives each
// target its own and removes it afterwards), for the targets whose readers take a file.
inline const std::filesystem::path& fuzz_scratch_directory() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumetra-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    return dir;
}
