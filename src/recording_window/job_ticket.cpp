#include "recording_window/job_ticket.hpp"

namespace brivanta::recording_window {

JobTicket make_job_ticket(const JobSlot& slot, std::filesystem::path source, std::filesystem::path target) {
    return {std::move(source), std::move(target), slot.token()};
}

bool job_ticket_matches(const JobSlot& slot, const JobTicket& ticket, const std::optional<std::filesystem::path>& source,
                        const std::optional<std::filesystem::path>& target) {
    if (!source || ticket.token != slot.token()) return false;
    // path::compare works by element, so "a//b" and "a/b" are one path while "A/b" is another.
    if (source->compare(ticket.source) != 0) return false;
    return target && target->compare(ticket.target) == 0;
}

}  // namespace brivanta::recording_window
