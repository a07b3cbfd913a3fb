#pragma once

#include <filesystem>
#include <memory>
#include <optional>

// Proof that an after-recording job's result still belongs to the window's current job: a job
// carries the paths it was started for and the slot's generation at that moment; renewing the
// slot makes every older ticket stale, whatever its paths.
namespace brivanta::recording_window {

struct JobGeneration {};

class JobSlot {
public:
    JobSlot() : token_(std::make_shared<const JobGeneration>()) {}
    // A new generation: every ticket made before no longer matches.
    void renew() { token_ = std::make_shared<const JobGeneration>(); }
    const std::shared_ptr<const JobGeneration>& token() const { return token_; }

private:
    std::shared_ptr<const JobGeneration> token_;
};

struct JobTicket {
    std::filesystem::path source;
    std::filesystem::path target;
    std::shared_ptr<const JobGeneration> token;
};

JobTicket make_job_ticket(const JobSlot& slot, std::filesystem::path source, std::filesystem::path target);

// The token by identity, then the paths component by component (repeated separators do not
// matter, letter case does); an absent path never matches.
bool job_ticket_matches(const JobSlot& slot, const JobTicket& ticket, const std::optional<std::filesystem::path>& source,
                        const std::optional<std::filesystem::path>& target);

}  // namespace brivanta::recording_window
