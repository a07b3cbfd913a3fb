// A process whose capture thread lets an exception escape ("thread"), or whose main thread ends
// in std::terminate ("terminate"), with the capture's panic hook installed.
#include <stdexcept>
#include <string>

#include "capture/capture_failure.hpp"
#include "capture/panic_hook.hpp"
#include "core/named_thread.hpp"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    brivanta::capture::set_failure_record_folder(std::filesystem::path(argv[1]));
    brivanta::capture::install_capture_panic_hook();
    const std::string how = argv[2];
    if (how == "thread") {
        brivanta::core::NamedThread thread("brivanta-freeze", [](brivanta::core::CancelToken) -> brivanta::core::Result<void> {
            throw std::runtime_error("冻结线程崩溃");
        });
        thread.join();
        return 0;
    }
    throw std::logic_error("主线程未处理的异常");
}
