#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The fixed rules that find personal data in one line of recognised text: e-mail addresses,
// mainland Chinese mobile and landline numbers after a phone keyword (or after +86), and 18-digit
// resident ID numbers with a valid date and check character. Byte offsets into the line.
namespace brivanta::ocr {

enum class SensitiveKind : std::uint8_t { Email = 0, Phone = 1, IdNumber = 2 };

struct SensitiveCandidate {
    SensitiveKind kind = SensitiveKind::Email;
    std::uint64_t start = 0, end = 0;
    friend bool operator==(const SensitiveCandidate&, const SensitiveCandidate&) = default;
};

inline constexpr std::size_t kMaxSensitiveCandidatesPerLine = 128;

// Eleven digits starting 13–19, alone or in groups of 3, 4 and 4 joined by one kind of separator
// (all hyphens or all spaces).
bool is_mainland_mobile_number(std::string_view text);

// The candidates of the three scans in scan order (e-mail, phone, ID number), or none when the
// line holds more than 128.
std::optional<std::vector<SensitiveCandidate>> scan_sensitive_candidates(std::string_view line);

// Sorted by (start, end); every candidate that overlaps a neighbour is dropped with it, so no kind
// wins over another.
std::vector<SensitiveCandidate> drop_overlapping_candidates(std::vector<SensitiveCandidate> candidates);

}  // namespace brivanta::ocr
