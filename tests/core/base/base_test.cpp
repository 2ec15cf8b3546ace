#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/event.h"
#include "base/fixed_field.h"
#include "base/message_queue.h"
#include "base/text_conv.h"

namespace {

TEST(MessageQueue, PostPeekInOrderAndMissingQueueFails) {
    int32_t id = zv::CreateThreadQueue();
    EXPECT_TRUE(zv::PostThreadMessage(id, 1, 10, 100));
    EXPECT_TRUE(zv::PostThreadMessage(id, 2, 20, 200));
    zv::Message m;
    ASSERT_TRUE(zv::PeekThreadMessage(id, m));
    EXPECT_EQ(m.message, 1u);
    EXPECT_EQ(m.wParam, 10u);
    EXPECT_EQ(m.lParam, 100);
    ASSERT_TRUE(zv::PeekThreadMessage(id, m));
    EXPECT_EQ(m.message, 2u);
    EXPECT_FALSE(zv::PeekThreadMessage(id, m));
    zv::DestroyThreadQueue(id);
    EXPECT_FALSE(zv::PostThreadMessage(id, 3, 0, 0));
    EXPECT_FALSE(zv::PeekThreadMessage(id, m));
}

std::atomic<int> g_dropped{0};
void CountDrop(const zv::Message& m) { g_dropped += static_cast<int>(m.wParam); }

TEST(MessageQueue, DestroyHandsEveryLeftMessageToDropExactlyOnce) {
    // Posters race with the destroy: every message is either taken by the owner or
    // dropped, never both and never lost.
    g_dropped = 0;
    int32_t id = zv::CreateThreadQueue();
    std::atomic<int> posted{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                if (zv::PostThreadMessage(id, 7, 1, 0)) ++posted;
        });
    int taken = 0;
    zv::Message m;
    for (int i = 0; i < 500; ++i)
        if (zv::PeekThreadMessage(id, m)) ++taken;
    zv::DestroyThreadQueue(id, CountDrop);
    for (auto& t : posters) t.join();
    EXPECT_EQ(taken + g_dropped.load(), posted.load());
}

TEST(MessageQueue, WaitWakesOnPost) {
    int32_t id = zv::CreateThreadQueue();
    std::thread t([&] {
        zv::Sleep(30);
        zv::PostThreadMessage(id, 5, 0, 0);
    });
    zv::Message m;
    uint64_t t0 = zv::TickCount64();
    ASSERT_TRUE(zv::WaitThreadMessage(id, m, 5000));
    EXPECT_LT(zv::TickCount64() - t0, 4000u);
    EXPECT_EQ(m.message, 5u);
    t.join();
    zv::DestroyThreadQueue(id);
}

TEST(ManualResetEvent, StaysSetUntilReset) {
    zv::CManualResetEvent ev;
    EXPECT_FALSE(ev.Wait(10));
    ev.Set();
    EXPECT_TRUE(ev.Wait(0));
    EXPECT_TRUE(ev.Wait(0));
    ev.Reset();
    EXPECT_FALSE(ev.IsSet());
    std::thread t([&] { ev.Set(); });
    EXPECT_TRUE(ev.Wait(5000));
    t.join();
}

TEST(Clock, ScaledTimeRunsFasterAndNeverGoesBack) {
    zv::SetTimeScale(1000);
    uint64_t t0 = zv::TickCount64();
    zv::Sleep(45000);  // 45 ms of real time
    uint64_t t1 = zv::TickCount64();
    zv::SetTimeScale(1);
    uint64_t t2 = zv::TickCount64();
    EXPECT_GE(t1 - t0, 45000u);
    EXPECT_GE(t2, t1);
}

TEST(FixedField, CutsAtWidthMinusOneAndPadsWithZeros) {
    struct Case {
        std::string_view in;
        const char* out;
    } cases[] = {{std::string_view{}, ""},  // no data pointer at all
                 {"", ""},
                 {"abc", "abc"},
                 {"0123456789abcde", "0123456789abcde"},
                 {"0123456789abcdef", "0123456789abcde"},
                 {"0123456789abcdefXYZ", "0123456789abcde"}};
    for (const Case& c : cases) {
        char field[16 + 4];
        std::memset(field, 'Z', sizeof field);
        zv::CopyToField(field, 16, c.in);
        EXPECT_STREQ(field, c.out) << c.in;
        for (size_t i = std::strlen(c.out); i < 16; ++i) EXPECT_EQ(field[i], 0) << c.in;
        for (size_t i = 16; i < sizeof field; ++i) EXPECT_EQ(field[i], 'Z') << "wrote past";
    }
}

TEST(FixedField, Utf8CutKeepsWholeCharacters) {
    char field[6];
    zv::CopyUtf8ToField(field, "ab\xE4\xB8\xAD\xE6\x96\x87");  // "ab" + two 3-byte chars
    EXPECT_STREQ(field, "ab\xE4\xB8\xAD");
    zv::CopyUtf8ToField(field, "abcd\xC3\xA9");  // 2-byte char would end at byte 6
    EXPECT_STREQ(field, "abcd");
}

TEST(FixedField, TextOfUnterminatedFieldIsWholeWidth) {
    char f[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(zv::FieldText(f), "abcd");
    char g[4] = {'a', 0, 'c', 'd'};
    EXPECT_EQ(zv::FieldText(g), "a");
}

TEST(TextConv, AsciiUnchangedUtf8RoundTripAndBadBytesNeverFail) {
    EXPECT_EQ(zv::AnsiToWide("192.168.1.10"), L"192.168.1.10");
    EXPECT_EQ(zv::WideToOem(L"admin"), "admin");
    const char* utf8 = "Kamera \xC5\x82\xC3\xB3\xC5\xBC \xE4\xB8\xAD";
    EXPECT_EQ(zv::WideToUtf8(zv::Utf8ToWide(utf8)), utf8);
    EXPECT_EQ(zv::Utf8ToWide("a\xFF"
                             "b"),
              L"a\xFFFD"
              L"b");
    std::wstring w = zv::AnsiToWide("x\x80\xFEy");
    EXPECT_EQ(w.front(), L'x');
    EXPECT_EQ(w.back(), L'y');
    std::string n = zv::WideToOem(
        L"a\x4E2D"
        L"b");
    EXPECT_EQ(n.front(), 'a');
    EXPECT_EQ(n.back(), 'b');
}

// Each ill-formed piece becomes one U+FFFD per maximal valid prefix; the byte that broke
// a sequence starts the next one.
TEST(TextConv, MalformedUtf8DecodesToValidUnicode) {
    const struct {
        const char* in;
        const wchar_t* out;
    } cases[] = {
        {"\xC3\xA9", L"\xE9"},                              // well-formed 2 bytes
        {"\xF0\x9F\x98\x80", L"\x1F600"},                   // well-formed 4 bytes
        {"\xF4\x8F\xBF\xBF", L"\x10FFFF"},                  // the last code point
        {"\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},  // above U+10FFFF
        {"\xF7\xBF\xBF\xBF", L"\xFFFD\xFFFD\xFFFD\xFFFD"},  // old 4-byte form past the range
        {"\xFB\xBF\xBF\xBF\xBF", L"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"},  // 5-byte form
        {"\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},                      // surrogate U+D800
        {"\xED\xBF\xBF", L"\xFFFD\xFFFD\xFFFD"},                      // surrogate U+DFFF
        {"\xC0\xAF", L"\xFFFD\xFFFD"},                                // overlong "/"
        {"\xE0\x80\xAF", L"\xFFFD\xFFFD\xFFFD"},                      // overlong, 3 bytes
        {"\xF0\x80\x80\xAF", L"\xFFFD\xFFFD\xFFFD\xFFFD"},            // overlong, 4 bytes
        {"\x80", L"\xFFFD"},                                          // lone continuation
        {"a\xE4\xB8"
         "b",
         L"a\xFFFD"
         L"b"},                   // cut 3-byte sequence
        {"\xE4\xB8", L"\xFFFD"},  // cut at the end
        {"\xF0\x9F\x98"
         "\xC3\xA9",
         L"\xFFFD\xE9"},                // cut, then a good one
        {"\xFE\xFF", L"\xFFFD\xFFFD"},  // bytes never used
        {"\xEF\xBF\xBD", L"\xFFFD"},    // U+FFFD itself
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zv::Utf8ToWide(c.in), c.out) << testing::PrintToString(std::string(c.in));
        EXPECT_TRUE(zv::IsValidUtf8(zv::WideToUtf8(zv::Utf8ToWide(c.in))));
    }
    EXPECT_FALSE(zv::IsValidUtf8("\xED\xA0\x80"));
    EXPECT_FALSE(zv::IsValidUtf8("\xF4\x90\x80\x80"));
    EXPECT_TRUE(zv::IsValidUtf8("Kamera \xC5\x82\xC3\xB3\xC5\xBC"));
}

// Wide texts from anywhere (a charset decoder, a wide field) may hold surrogates or
// values past U+10FFFF; the encoder writes U+FFFD for them.
TEST(TextConv, InvalidCodePointsEncodeAsReplacement) {
    std::wstring w = L"a";
    w += static_cast<wchar_t>(0xD800);
    w += static_cast<wchar_t>(0x110000);
    w += static_cast<wchar_t>(0x7FFFFFFF);
    w += L"b";
    EXPECT_EQ(zv::WideToUtf8(w),
              "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
}

// A plain-ASCII or missing locale writes UTF-8; any other charset stays as it is.
TEST(TextConv, AsciiOrMissingLocaleUsesUtf8) {
    const struct {
        const char* codeset;
        const char* used;
    } cases[] = {{nullptr, "UTF-8"},           {"", "UTF-8"},
                 {"ANSI_X3.4-1968", "UTF-8"},  {"UTF-8", "UTF-8"},
                 {"ISO-8859-2", "ISO-8859-2"}, {"GB18030", "GB18030"}};
    for (const auto& c : cases)
        EXPECT_EQ(zv::ChooseCharset(c.codeset), c.used) << (c.codeset ? c.codeset : "(none)");
    // Tests run without LANG, so the C locale: non-ASCII names pass as UTF-8.
    if (zv::LocaleCharset() == "UTF-8") {
        EXPECT_EQ(zv::WideToOem(L"a\x4E2D"), "a\xE4\xB8\xAD");
        EXPECT_EQ(zv::AnsiToWide("a\xE4\xB8\xAD"), L"a\x4E2D");
    }
}

}  // namespace
