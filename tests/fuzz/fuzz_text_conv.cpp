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

bool IsScalars(const std::wstring& w) {
    for (wchar_t c : w) {
        auto u = static_cast<unsigned long>(c);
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
