// The stand-in's runs as text.
#include "tests/support/standin_text.h"

#include <cstddef>

#include "platform/standin/utf.h"

namespace support {

std::string Utf8(const std::u16string& text) { return standin::detail::ToUtf8(text); }

std::vector<std::string> SplitLines(const std::u16string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find(u'\n', begin);
    if (end == std::u16string::npos) {
      lines.push_back(Utf8(text.substr(begin)) + "<no newline>");
      break;
    }
    lines.push_back(Utf8(text.substr(begin, end - begin)));
    begin = end + 1;
  }
  return lines;
}

std::string CallText(const standin::Call& call) {
  std::string text = "call " + std::to_string(call.number) + " " + standin::OpName(call.op) + "(" + Utf8(call.path);
  if (call.op == standin::Op::OpenKey) {
    text += ", options " + std::to_string(call.options);
  }
  text += ", access " + std::to_string(call.access);
  text += ") = " + std::to_string(call.status);
  if (call.injected) {
    text += " (injected)";
  }
  return text;
}

}  // namespace support
