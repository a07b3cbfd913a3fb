// One process that hosts pins for a long time (a session restore, a capture that opened live
// pins): with one pin kept open, CYCLES more pins of a 1920 x 1080 image are opened in the same
// process, each shown and then closed as its close request does (the record saved closed), one
// after the other. After WARM cycles and again at the end it reads the process's VmRSS, the heap
// bytes in use (mallinfo2, which a freed block leaves) and its open descriptors, and prints the
// growth: a pin that leaves memory or a descriptor behind shows in the last two even where the
// allocator keeps freed pages resident. Runs in a data folder of its own, on a display with a window
// manager (bench/pin_memory.sh runs it after the resident cycles).
// Usage: lumetra_pin_host_cycles_bench CYCLES [WARM]
#include <malloc.h>
#include <unistd.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/environment.hpp"
#include "pin_window/pin_opener.hpp"
#include "pin_window/pin_process.hpp"
#include "pin_window/pin_record_sync.hpp"
#include "pin_window/pin_view.hpp"
#include "platform/clipboard_owner.hpp"
#include "probe_stats.hpp"
#include "studio/pin_modes.hpp"
#include "ui/app.hpp"

using namespace brivanta;
using Clock = std::chrono::steady_clock;

namespace {

// Turns the event loop until `done` holds; false after `limit`.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

std::shared_ptr<const image::BgraImage> test_image() {
    image::BgraImage image;
    image.width = 1920;
    image.height = 1080;
    image.pixels.resize(std::size_t{image.width} * image.height * 4);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const auto x = static_cast<std::uint8_t>(i / 4 % image.width * 7);
        image.pixels[i] = x;
        image.pixels[i + 1] = static_cast<std::uint8_t>(x + 85);
        image.pixels[i + 2] = static_cast<std::uint8_t>(x + 170);
        image.pixels[i + 3] = 255;
    }
    return std::make_shared<const image::BgraImage>(std::move(image));
}

// A pin of the image at `x`, shown; none when it did not show within 10 s.
std::optional<ui::WindowHandle> open_shown(ui::App& app, const std::shared_ptr<const image::BgraImage>& image,
                                           std::int32_t x) {
    auto shown = std::make_shared<std::optional<bool>>();
    pin_window::PinOpenRequest request;
    request.image = image;
    request.x = x;
    request.y = 40;
    request.activate = false;
    request.presented = [shown](core::Result<ui::WindowHandle> outcome) { *shown = outcome.has_value(); };
    auto opened = pin_window::open_raster_pin(app, std::move(request));
    if (!opened) {
        std::fprintf(stderr, "a pin did not open: %s\n", opened.error().message().en.c_str());
        return std::nullopt;
    }
    if (!pump_until([&] { return shown->has_value(); }, std::chrono::seconds(10)) || !**shown) return std::nullopt;
    return *opened;
}

// Closes the pin as its close request does and waits until its window is gone.
bool close_pin(ui::App& app, ui::WindowHandle pin) {
    (void)app.update_root<pin_window::PinView>(
        pin, [](pin_window::PinView& view, ui::Window& window) { pin_window::request_pin_close(view, window); });
    return pump_until([&] { return app.window(pin) == nullptr; }, std::chrono::seconds(10));
}

struct Footprint {
    long rss_kib = 0;
    std::size_t heap_bytes = 0;
    std::size_t descriptors = 0;
};

Footprint footprint() {
    std::size_t descriptors = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error); !error && it != std::filesystem::directory_iterator();
         it.increment(error)) {
        ++descriptors;
    }
    return {bench::status_kib(::getpid(), "VmRSS:"), mallinfo2().uordblks, descriptors};
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto owner_exit = platform::clipboard_owner_mode(argc, argv)) return *owner_exit;
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: lumetra_pin_host_cycles_bench CYCLES [WARM]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int cycles = std::max(1, std::atoi(argv[1]));
    const int warm = argc == 3 ? std::max(0, std::atoi(argv[2])) : 30;
    const auto data_dir = std::filesystem::temp_directory_path() / ("lumetra-pin-host-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data_dir);
    ::setenv("BRIVANTA_DATA_DIR", data_dir.c_str(), 1);
    const auto environment = core::Environment::from_process();
    if (!environment.display) {
        std::fprintf(stderr, "needs an X display: run under scripts/with-display\n");
        return 2;
    }
    auto services = studio::pin_process_services(environment);
    auto app = ui::App::create();
    if (!services || !app) {
        std::fprintf(stderr, "the pin services or the UI application did not start\n");
        return 1;
    }
    pin_window::install_pin_context(**app, *services);
    const auto image = test_image();
    int status = 0;
    // The kept pin: the process lives on while the others come and go.
    if (!open_shown(**app, image, 0)) {
        std::fprintf(stderr, "the kept pin did not show\n");
        status = 1;
    }
    const auto cycle = [&](int number) {
        const auto pin = open_shown(**app, image, 200);
        if (!pin || !close_pin(**app, *pin)) {
            std::fprintf(stderr, "cycle %d: the pin did not show and close\n", number);
            return false;
        }
        return true;
    };
    for (int i = 0; status == 0 && i < warm; ++i) status = cycle(i + 1) ? 0 : 1;
    const auto start = footprint();
    std::printf("after %d warm-up cycles: VmRSS %.1f MiB, heap in use %.2f MiB, %zu descriptors\n", warm,
                static_cast<double>(start.rss_kib) / 1024.0, static_cast<double>(start.heap_bytes) / 1048576.0,
                start.descriptors);
    const auto began = Clock::now();
    int done = 0;
    for (; status == 0 && done < cycles; ++done) {
        status = cycle(warm + done + 1) ? 0 : 1;
        if (status == 0 && cycles >= 10 && (done + 1) % (cycles / 10) == 0) {
            const auto now = footprint();
            std::printf("  %5d cycles: VmRSS %.1f MiB (anonymous %.1f), heap in use %.2f MiB, %zu descriptors\n",
                        done + 1, static_cast<double>(now.rss_kib) / 1024.0,
                        static_cast<double>(bench::status_kib(::getpid(), "RssAnon:")) / 1024.0,
                        static_cast<double>(now.heap_bytes) / 1048576.0, now.descriptors);
        }
    }
    // The last close's background work (the record's save) settles first.
    (void)pump_until([] { return false; }, std::chrono::seconds(1));
    const auto end = footprint();
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    // What the allocator keeps of freed memory is not held by anything: handed back, it leaves
    // the growth that is.
    malloc_trim(0);
    const auto trimmed = footprint();
    std::printf("%d pins opened and closed in one process in %.0f s: VmRSS %+.2f MiB (%+.2f MiB once the "
                "allocator hands back its free memory), heap in use %+.2f MiB, descriptors %+ld\n",
                done, seconds, static_cast<double>(end.rss_kib - start.rss_kib) / 1024.0,
                static_cast<double>(trimmed.rss_kib - start.rss_kib) / 1024.0,
                (static_cast<double>(end.heap_bytes) - static_cast<double>(start.heap_bytes)) / 1048576.0,
                static_cast<long>(end.descriptors) - static_cast<long>(start.descriptors));
    app->reset();
    std::error_code ignored;
    std::filesystem::remove_all(data_dir, ignored);
    return status;
}
