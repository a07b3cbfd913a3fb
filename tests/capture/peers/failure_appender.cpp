// Appends `count` capture-failure records to the folder, as one of several processes at once.
#include <string>

#include "capture/capture_failure.hpp"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string writer = argv[2];
    const int count = std::stoi(argv[3]);
    brivanta::capture::set_failure_record_folder(std::filesystem::path(argv[1]));
    for (int i = 0; i < count; ++i) {
        brivanta::capture::record_capture_failure("capture_session", writer + "-" + std::to_string(i));
    }
    return 0;
}
