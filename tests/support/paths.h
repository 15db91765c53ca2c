// Key paths as the suites write them: the target, the keys beside it that a
// run must leave, paths below the target, and which key lies below which.
// They are templates over the string type, so that the stand-in suites
// (char16_t) and the Wine suite (wchar_t) share them.
#pragma once

#include <string>
#include <vector>

namespace support {

// An ASCII text in a string of any character type.
template <class String>
String Literal(const char* ascii) {
  String text;
  for (const char* p = ascii; *p != '\0'; ++p) {
    text += static_cast<typename String::value_type>(*p);
  }
  return text;
}

template <class String>
String Join(const String& parent, const String& name) {
  String path = parent;
  path += static_cast<typename String::value_type>('\\');
  path += name;
  return path;
}

// The key every suite deletes, below HKEY_CURRENT_USER.
inline constexpr char kTargetText[] = "Software\\TestDir";

template <class String>
String TargetPath() {
  return Literal<String>(kTargetText);
}

// A key beside the target, below HKEY_CURRENT_USER\Software.
template <class String>
String Beside(const char* name) {
  return Join(Literal<String>("Software"), Literal<String>(name));
}

// Keys whose names begin with the target's: a walk that compared paths by
// prefix would take them for its own.
template <class String>
std::vector<String> SentinelPaths() {
  return {Beside<String>("TestDir2"), Beside<String>("TestDi"), Beside<String>("TestDirX")};
}

// Where the suites' links lead: a tree, a leaf, and a name where nothing is.
template <class String>
String OutsideTree() {
  return Beside<String>("Outside");
}

template <class String>
String OutsideLeaf() {
  return Beside<String>("OutsideLeaf");
}

template <class String>
String Nowhere() {
  return Beside<String>("Nowhere");
}

// A path below the target.
inline std::u16string Under(const std::u16string& rest) { return Join(TargetPath<std::u16string>(), rest); }
inline std::wstring Under(const std::wstring& rest) { return Join(TargetPath<std::wstring>(), rest); }

// A chain of `levels` keys below the target, each named `name`.
template <class String>
String Chain(int levels, const char* name = "c") {
  String path = TargetPath<String>();
  for (int level = 0; level < levels; ++level) {
    path = Join(path, Literal<String>(name));
  }
  return path;
}

// Whether `path` names a key strictly below `ancestor`.
template <class String>
bool Below(const String& path, const String& ancestor) {
  return path.size() > ancestor.size() + 1 && path.compare(0, ancestor.size(), ancestor) == 0 &&
         path[ancestor.size()] == static_cast<typename String::value_type>('\\');
}

template <class String>
bool AtOrBelow(const String& path, const String& ancestor) {
  return path == ancestor || Below(path, ancestor);
}

}  // namespace support
