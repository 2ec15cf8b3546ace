// The one number and address reader: the same answer on every platform, whatever the
// width of long, and no octal or hexadecimal readings.
#include <gtest/gtest.h>

#include <climits>

#include "base/number_text.h"

using zv::LeadingDecimal;
using zv::ParseIpv4;
using zv::ReadDecimal;

TEST(ParseIpv4, StrictDottedQuads) {
    EXPECT_EQ(ParseIpv4("192.168.1.10"), 0xC0A8010Au);
    EXPECT_EQ(ParseIpv4(L"0.0.0.0"), 0u);
    EXPECT_EQ(ParseIpv4("255.255.255.255"), 0xFFFFFFFFu);
    for (const char* bad :
         {"", "1.2.3", "1.2.3.4.", "256.1.1.1", "1.2.3.4.5", " 1.2.3.4", "1.2.3.4 ", "1..2.3",
          "1.2.3.0004", "a.b.c.d", "010.0.0.1", "1.2.3.00", "0x7f.0.0.1", "+1.2.3.4", "-1.2.3.4",
          "1.2.3.-0", "4294967297.0.0.1", "1.2.3.4\n", "127.1"})
        EXPECT_FALSE(ParseIpv4(bad)) << bad;
    // A wide text with a character beyond ASCII (a full-width digit) is no address.
    EXPECT_FALSE(ParseIpv4(L"1.2.3.\xFF14"));
    EXPECT_FALSE(ParseIpv4(std::wstring_view(L"1.2.3.4\0", 8)));
}

TEST(ReadDecimal, WholeTextWithinTheTypeOnly) {
    EXPECT_EQ(ReadDecimal<uint16_t>("65535"), 65535);
    EXPECT_EQ(ReadDecimal<int64_t>("9999999999"), 9999999999LL);  // wider than a Windows long
    EXPECT_EQ(ReadDecimal<int>("-12"), -12);
    EXPECT_EQ(ReadDecimal<uint32_t>(L"4294967295"), 4294967295u);
    for (const char* bad : {"", "65536", "+1", " 1", "1 ", "1x", "0x10", "-", "--1"})
        EXPECT_FALSE(ReadDecimal<uint16_t>(bad)) << bad;
    EXPECT_FALSE(ReadDecimal<int32_t>("2147483648"));
    EXPECT_FALSE(ReadDecimal<uint32_t>("-1"));
}

TEST(LeadingDecimal, AtoiReadingThatSaturates) {
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"81abc", 81},
        {"  -42 ", -42},
        {"+7", 7},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"+-3", 0},
        {"\t12\n", 12},
        {"4294967296", 4294967296LL},  // a version field of ten digits stays exact
        {"99999999999999999999999", LLONG_MAX},
        {"-99999999999999999999999", LLONG_MIN},
        {"9223372036854775807", LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(LeadingDecimal(c.text), c.value) << c.text;
    EXPECT_EQ(LeadingDecimal(L" 12\x4E00"), 12);  // reading ends at the first other character
}
