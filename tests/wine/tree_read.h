// Reading a tree of the real registry under HKEY_CURRENT_USER back exactly
// as the platform lists it, as lines to compare. Nothing here follows a
// registry link, and below a path's first key every key is reached by its
// parent's handle and its counted name, so names holding NUL units are read
// like any others.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace winetest {

struct Value {
  std::wstring name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  std::wstring name;
  // The data of a link key's link value, whatever its type: the native path
  // it points to. Empty for an ordinary key, even one that carries a value
  // of that name.
  std::wstring link;
  std::vector<Value> values;
  // In the order the platform lists them; a link's are never read.
  std::vector<Key> subkeys;
};

// The key at `path` and everything below it, or nothing when it is absent.
std::optional<Key> ReadTree(const std::wstring& path);
// The tree as one line per key, depth-first in listed order, each naming
// the key's path, link target and values: what comparisons print. NUL units
// show as U+2400, a character no key here has.
std::vector<std::string> TreeLines(const std::optional<Key>& tree, const std::wstring& path);

// The lines of `expected` missing from `actual`, then those of `actual`
// not in `expected`, each marked: empty when the two hold the same lines.
std::vector<std::string> Changes(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

}  // namespace winetest
