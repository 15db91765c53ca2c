// The stand-in's wide console output: to standard output, or into the
// buffer a test installed behind the seam to capture it.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/standin/api.h"
#include "platform/standin/seam.h"
#include "platform/standin/utf.h"

namespace {

void AppendNumber(std::u16string& out, long long value) {
  for (const char c : std::to_string(value)) {
    out += static_cast<char16_t>(c);
  }
}

std::u16string Format(const WCHAR* format, std::va_list* args) {
  std::u16string out;
  for (const WCHAR* p = format; *p != u'\0'; ++p) {
    if (*p != u'%') {
      out += *p;
    } else if (p[1] == u'd') {
      AppendNumber(out, va_arg(*args, int));
      ++p;
    } else if (p[1] == u'%') {
      out += u'%';
      ++p;
    } else {
      out += u'%';  // not a conversion of ours: printed as it stands
    }
  }
  return out;
}

}  // namespace

int wprintf(const WCHAR* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::u16string text = Format(format, &args);
  va_end(args);
  if (std::u16string* sink = standin::TheSeam().console) {
    *sink += text;
  } else {
    const std::string bytes = standin::detail::ToUtf8(text);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
      return -1;
    }
  }
  return static_cast<int>(text.size());
}
