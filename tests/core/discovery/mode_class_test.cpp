// The mode class a camera's version text gives, on both platforms: the version comes
// from the network, so a field of any length must read without overflow where a long
// has 32 bits as well as 64.
#include <gtest/gtest.h>

#include <cstring>

#include "discovery/mode_class.h"

namespace {

TEST(ModeClass, VersionTable) {
    struct Case {
        const char* version;
        int mode;
    } cases[] = {
        {"1.2.3.4", 1},    {"1.7.15.0", 2},
        {"1.7.20.0", 4},   {"1.7.60.1", 3},
        {"1.7.30.1", 5},   {"1.7.15", 5},
        {"1. 0 .9.9", 1},  {"", 5},
        {"1", 5},          {"1.", 5},
        {"1.7", 5},        {"1.7.", 5},
        {"x.0.99.1", 1},   {"1.3.", 1},
        {"1.6.0.0", 1},    {"1.5.9.9", 1},
        {"1.4.19.0", 2},   {"1.4.10.0", 2},
        {"1.4.9.0", 5},    {"1.4.21.0", 5},
        {"1.4.59.0", 5},   {"1.4.99999999999.0", 3},
        {"1.4294967306.0.0", 5}, {"1.7.99999999999999999999999.0", 3},
        {"1.7..0", 5},     {"1..15.0", 1},
        {"1.7. 15 .0", 2}, {"1.7.15a.0", 2},
        {"1.-2.60.0", 3},  {"1.7.60.1.2", 3},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ModeClassOf(k.version), k.mode) << '"' << k.version << '"';
    EXPECT_EQ(ModeClassOf(nullptr), 5);
}

TEST(ModeClass, FullWidthFieldWithoutTerminatorIsReadWithinIt) {
    char field[40];
    std::memset(field, '7', sizeof field);
    std::memcpy(field, "1.4.", 4);
    field[32] = '.';                       // just past a 32-byte field
    EXPECT_EQ(ModeClassOf(field, 32), 5);  // no third '.' inside the field: C = -1
    EXPECT_EQ(ModeClassOf(field, 33), 3);  // the byte past it would have changed the class
}

TEST(ModeClass, Letters) {
    const char* letters[] = {"Other", "T", "F", "C", "G", "Other", "Other"};
    for (int m = 0; m <= 6; ++m) EXPECT_STREQ(ModeLetter(m), letters[m]) << m;
    EXPECT_STREQ(ModeLetter(-1), "Other");
}

}  // namespace
