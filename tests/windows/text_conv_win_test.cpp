// The system's code pages under the conversions: ANSI for decoding wire and adapter texts,
// OEM for encoding, UTF-8 for camera names. The test command runs Wine with no locale
// set, where the ANSI code page is 1252 and the OEM one 437.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/text_conv.h"

namespace {

class CodePages : public ::testing::Test {
protected:
    void SetUp() override {
        if (GetACP() != 1252 || GetOEMCP() != 437)
            GTEST_SKIP() << "code pages " << GetACP() << "/" << GetOEMCP() << ", not 1252/437";
    }
};

TEST_F(CodePages, AnsiDecodesAndOemEncodesWithTheirOwnTables) {
    EXPECT_EQ(zv::LocaleCharset(), "CP1252");
    // 0xE9 is e-acute in 1252, 0x82 in 437; 0x80 is the euro sign in 1252.
    EXPECT_EQ(zv::AnsiToWide("caf\xE9 \x80"), L"caf\u00E9 \u20AC");
    EXPECT_EQ(zv::WideToOem(L"caf\u00E9"), "caf\x82");
    // What OEM lacks becomes '?', one per character, never a look-alike (s-acute is not
    // 's', a full-width quote or digit not the ASCII one); ASCII passes unchanged.
    EXPECT_EQ(zv::WideToOem(L"IP \u524D\u95E8 \u20AC wej\u015Bcie"), "IP ?? ? wej?cie");
    EXPECT_EQ(zv::WideToOem(L"\uFF02\uFF11\uFF0E2"), "???2");
    EXPECT_EQ(zv::AnsiToWide(""), L"");
}

TEST(Utf8Conversion, RoundTripsNamesAndReplacesBrokenBytes) {
    const std::string name =
        "\xE5\x89\x8D\xE9\x97\xA8 Kamera wej\xC5\x9B\x63ie";  // 前门 Kamera wejście
    std::wstring wide = zv::Utf8ToWide(name);
    EXPECT_EQ(wide, L"\u524D\u95E8 Kamera wej\u015Bcie");
    EXPECT_EQ(zv::WideToUtf8(wide), name);
    EXPECT_EQ(zv::Utf8ToWide("a\xFF"
                             "b"),
              L"a\uFFFDb");
    // Characters outside the basic plane travel as surrogate pairs and come back whole.
    EXPECT_EQ(zv::WideToUtf8(zv::Utf8ToWide("\xF0\x9F\x93\xB7")), "\xF0\x9F\x93\xB7");
}

// Where a camera name may go out as UTF-8 as it is: the code-page API's strict decoder
// decides, so overlong forms, surrogates and values past U+10FFFF are refused.
TEST(Utf8Conversion, ValidityFollowsTheStrictDecoder) {
    const struct {
        const char* text;
        bool bValid;
    } cases[] = {
        {"", true},
        {"Camera 1", true},
        {"Kamera \xC5\x82\xC3\xB3\xC5\xBC", true},  // Polish letters
        {"\xE5\x89\x8D\xE9\x97\xA8", true},         // two CJK characters
        {"\xF0\x9F\x93\xB7", true},                 // outside the basic plane
        {"\xF4\x8F\xBF\xBF", true},                 // U+10FFFF, the last one
        {"a\xFF", false},                           // never a UTF-8 byte
        {"\xC5", false},                            // cut short
        {"\xE5\x89", false},                        // cut short
        {"\x80", false},                            // a lone continuation byte
        {"\xC0\xAF", false},                        // overlong '/'
        {"\xE0\x80\xAF", false},                    // overlong '/'
        {"\xED\xA0\x80", false},                    // a surrogate
        {"\xF4\x90\x80\x80", false},                // past U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(zv::IsValidUtf8(c.text), c.bValid) << testing::PrintToString(std::string(c.text));
    // A zero byte inside is a character like any other, not the end.
    EXPECT_TRUE(zv::IsValidUtf8(std::string_view("a\0b", 3)));
    EXPECT_FALSE(zv::IsValidUtf8(std::string_view("a\0\xFF", 3)));
}

}  // namespace
