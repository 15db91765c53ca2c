// The stand-in's runs as text: UTF-8 of its strings, the console's lines,
// and a recorded call, as failure messages print them.
#pragma once

#include <string>
#include <vector>

#include "platform/standin/testing.h"

namespace support {

std::string Utf8(const std::u16string& text);

// The console text as lines without their newline; a last line without one
// is marked so.
std::vector<std::string> SplitLines(const std::u16string& text);

// A recorded call as text: number, function, key, options, rights, status.
std::string CallText(const standin::Call& call);

}  // namespace support
