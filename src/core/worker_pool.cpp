#include "core/worker_pool.hpp"

#include <system_error>

#include "core/named_thread.hpp"

namespace brivanta::core {

void run_with_helpers(const std::string& name, std::size_t helpers,
                      const std::function<void()>& work) {
    std::vector<NamedThread> started;
    started.reserve(helpers);
    try {
        while (started.size() < helpers) {
            started.emplace_back(name, [&work](CancelToken) -> Result<void> {
                work();
                return ok();
            });
        }
    } catch (const std::system_error&) {
        // Fewer helpers only make the run slower; the caller's own share still covers it all.
    }
    work();
    // Dropping `started` joins every helper.
}

}  // namespace brivanta::core
