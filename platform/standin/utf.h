// UTF-8 <-> UTF-16 conversion for the stand-in's console and start-up.
#pragma once

#include <string>
#include <string_view>

namespace standin::detail {

// Unpaired surrogates and malformed bytes become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

}  // namespace standin::detail
