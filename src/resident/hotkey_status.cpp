#include "resident/hotkey_status.hpp"

#include <unistd.h>

#include <fmt/format.h>

#include "core/file_io/atomic_write.hpp"
#include "core/time.hpp"
#include "core/utf8.hpp"
#include "settings/command_binding.hpp"

namespace brivanta::resident {

namespace {

constexpr std::size_t kMessageCharacters = 1024;

}  // namespace

std::string hotkey_status_text(const settings::Settings& requested, bool ok, std::string_view message,
                               std::uint32_t pid, std::int64_t ack_counter) {
    std::string flat(message);
    for (auto& c : flat) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    const auto requested_text = settings::requested_bindings_signature(requested);
    return fmt::format("version=1\npid={}\nrequested={}\nackCounter={}\nok={}\nmessage={}\n", pid, requested_text,
                       ack_counter > 0 ? ack_counter : 0, ok ? "true" : "false",
                       core::utf8_prefix(flat, kMessageCharacters));
}

void write_hotkey_status(const std::filesystem::path& data_dir, const settings::Settings& requested, bool ok,
                         std::string_view message) {
    std::error_code ignored;
    std::filesystem::create_directories(data_dir, ignored);
    const auto text = hotkey_status_text(requested, ok, message, static_cast<std::uint32_t>(::getpid()), core::qpc_now());
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    (void)core::write_file_atomically(bytes, data_dir / "hotkey-status.ini", {.replace = core::ReplaceExisting::Allow});
}

}  // namespace brivanta::resident
