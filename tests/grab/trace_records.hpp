/*
 * Splits captured trace text into lines and parses each as JSON, so that tests can select records
 * by phase, list the phases or compare a record's keys. Lines that are not JSON are skipped, which
 * lets other output share the stream.
 */
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace brivanta::grab::testing {

// The start-up trace records of one phase, in the order they were written.
inline std::vector<nlohmann::ordered_json> records_of(const std::string& trace, const std::string& phase) {
    std::vector<nlohmann::ordered_json> found;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        // With exceptions off, a bad line gives a discarded value instead of throwing.
        auto record = nlohmann::ordered_json::parse(line, nullptr, false);
        if (!record.is_discarded() && record.value("phase", "") == phase) found.push_back(std::move(record));
    }
    return found;
}

// The phases of every record, in order.
inline std::vector<std::string> phases_of(const std::string& trace) {
    std::vector<std::string> phases;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        auto record = nlohmann::ordered_json::parse(line, nullptr, false);
        if (!record.is_discarded()) phases.push_back(record.value("phase", ""));
    }
    return phases;
}

// ordered_json keeps insertion order, so the keys come back as they were written.
inline std::vector<std::string> keys_of(const nlohmann::ordered_json& record) {
    std::vector<std::string> keys;
    for (const auto& item : record.items()) keys.push_back(item.key());
    return keys;
}

}  // namespace brivanta::grab::testing
