/*
 * Checks the recovery record as text: what is written must read back equal, and a record with an
 * unusable field must be refused as bad input. The destination name travels as base64, so names
 * that are not valid UTF-8 survive the JSON. The reader refuses names that are not a single plain
 * file name, because publishing later builds a path from them.
 */
#include "recording/recovery_manifest.hpp"

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

TEST(RecoveryManifest, RoundTripsNamesThatAreNotUtf8) {
    // The values sit at the edges: raw bytes that are not UTF-8, a time before 1970, and an
    // identity whose device and inode need all 64 unsigned bits. A reader going through double,
    // with its 53 bits, would change the device number.
    for (const RecoveryManifest& m : {RecoveryManifest{"clip.mp4", StagingPhase::recording, 1766900000123},
                                      RecoveryManifest{std::string("\xff\xfe take \xc3(.mp4"), StagingPhase::interrupted, -5},
                                      RecoveryManifest{"录屏 2026.mp4", StagingPhase::preparing, 0},
                                      RecoveryManifest{"v.mp4", StagingPhase::recording, 7, core::FileIdentity{0xFFFF'FFFF'0000'0001ull, 1ull << 63, -3, 999'999'999}}}) {
        auto read = read_recovery_manifest(write_recovery_manifest(m));
        ASSERT_TRUE(read.has_value()) << m.destination_name;
        EXPECT_EQ(*read, m);
    }
}

// "YS5tcDQ=" is "a.mp4", a good name, so those records fail for another field: version 2, an
// unknown phase, a time of 2^64 - 1 that does not fit a signed 64-bit value, or a missing time. In
// the identity, 1,000,000,000 nanoseconds is one past the largest valid value, and a negative
// device, missing birth fields or a plain number are refused as well.
TEST(RecoveryManifest, RefusesRecordsThatCouldPublishElsewhere) {
    // "Li4=" is "..", "YS9i" is "a/b", "YQBi" holds a NUL, "" is empty.
    for (const char* text : {
             R"({"version":1,"destination_name":"Li4=","phase":"recording","created_unix_ms":1})",
             R"({"version":1,"destination_name":"YS9i","phase":"recording","created_unix_ms":1})",
             R"({"version":1,"destination_name":"YQBi","phase":"recording","created_unix_ms":1})",
             R"({"version":1,"destination_name":"","phase":"recording","created_unix_ms":1})",
             R"({"version":2,"destination_name":"YS5tcDQ=","phase":"recording","created_unix_ms":1})",
             R"({"version":1,"destination_name":"YS5tcDQ=","phase":"done","created_unix_ms":1})",
             R"({"version":1,"destination_name":"YS5tcDQ=","phase":"recording","created_unix_ms":18446744073709551615})",
             R"({"version":1,"destination_name":"YS5tcDQ=","phase":"recording"})",
             R"({"version":1,"destination_name":"!!","phase":"recording","created_unix_ms":1})",
             R"({"version":1,"destination_name":"YS5tcDQ=","phase":"recording","created_unix_ms":1,"video_identity":{"device":1,"inode":2,"birth_seconds":3,"birth_nanoseconds":1000000000}})",
             R"({"version":1,"destination_name":"YS5tcDQ=","phase":"recording","created_unix_ms":1,"video_identity":{"device":-1,"inode":2,"birth_seconds":3,"birth_nanoseconds":0}})",
             R"({"version":1,"destination_name":"YS5tcDQ=","phase":"recording","created_unix_ms":1,"video_identity":{"device":1,"inode":2}})",
             R"({"version":1,"destination_name":"YS5tcDQ=","phase":"recording","created_unix_ms":1,"video_identity":7})",
             R"([1,2])",
             "{",
         }) {
        auto read = read_recovery_manifest(text);
        ASSERT_FALSE(read.has_value()) << text;
        EXPECT_EQ(read.error().kind(), core::ErrorKind::bad_input);
    }
    // The same shape with a plain name is accepted.
    EXPECT_TRUE(read_recovery_manifest(R"({"version":1,"destination_name":"YS5tcDQ=","phase":"recording","created_unix_ms":1})"));
}

}  // namespace
}  // namespace brivanta::recording
