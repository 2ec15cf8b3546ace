// The text conversions on arbitrary bytes and arbitrary wide units: decoding yields only
// Unicode scalar values, encoding only valid UTF-8, valid UTF-8 passes unchanged both
// ways, and decoding what was encoded changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/text_conv.h"

namespace {

// Only Unicode scalar values: with a 16-bit wchar_t (Windows) those beyond the BMP come
// as a high surrogate followed by a low one, and no surrogate stands alone.
bool IsScalars(const std::wstring& w) {
    for (size_t i = 0; i < w.size(); ++i) {
        auto u = static_cast<unsigned long>(w[i]);
        if (sizeof(wchar_t) == 2 && u >= 0xD800 && u <= 0xDBFF && i + 1 < w.size()) {
            auto lo = static_cast<unsigned long>(w[i + 1]);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                ++i;
                continue;
            }
        }
        if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::wstring w = zv::Utf8ToWide(in);
    if (!IsScalars(w) || w.size() > in.size()) std::abort();
    std::string u = zv::WideToUtf8(w);
    if (!zv::IsValidUtf8(u) || zv::Utf8ToWide(u) != w) std::abort();
    if (zv::IsValidUtf8(in) != (u == in)) std::abort();

    std::wstring a = zv::AnsiToWide(in);
    if (!IsScalars(a)) std::abort();
    std::string o = zv::WideToOem(a);
    if (zv::LocaleCharset() == "UTF-8" && (!zv::IsValidUtf8(o) || a != w)) std::abort();

    // The same bytes as wide units of any value.
    std::wstring raw(size / sizeof(wchar_t), L'\0');
    if (!raw.empty()) std::memcpy(raw.data(), data, raw.size() * sizeof(wchar_t));
    std::string ru = zv::WideToUtf8(raw);
    if (!zv::IsValidUtf8(ru)) std::abort();
    std::string ro = zv::WideToOem(raw);
    if (zv::LocaleCharset() == "UTF-8" && ro != ru) std::abort();
    return 0;
}
