// The walk's rules as the tests retell them: which listed names a level
// takes and where a path has room for them, what the link check's answers
// make of a key, what a final delete that finds nothing means, and when a
// name listed again stops a level. The fault suite's reading of a trace and
// the model of the walk both ask here, so that each rule is written once.
#pragma once

#include <cstddef>
#include <optional>

#include "regtree/delete_tree.h"

namespace support {

// The walk's path buffer and its name buffer, terminators included.
constexpr std::size_t kPathCch = static_cast<std::size_t>(kDelKeyCch);
constexpr std::size_t kNameCch = MAX_PATH;

// The deepest chain of one-character keys below the fixed target that the
// walk deletes whole. A level enters such a child only while path,
// separator, name and terminator fit, that is with a path of at most
// kPathCch - 3 characters; the target has 16 and each level adds 2.
constexpr int kDeepestChain = static_cast<int>((kPathCch - 3 - (sizeof "Software\\TestDir" - 1)) / 2 + 1);

// A listed name that a null-terminated path carries whole: 1 to 259 units,
// none of them NUL or a separator. Any other names a key no path reaches.
template <class String>
bool UsableName(const String& name) {
  using Char = typename String::value_type;
  if (name.empty() || name.size() >= kNameCch) {
    return false;
  }
  for (const Char c : name) {
    if (c == Char(0) || c == Char('\\')) {
      return false;
    }
  }
  return true;
}

// The path by which the level at `path` names its listed subkey `name`, or
// nothing where the level stops there instead, as after a subkey it cannot
// delete: the name is not usable, or the separator (unless the path ends
// with one) or the name do not fit with their terminator.
template <class String>
std::optional<String> ChildPath(const String& path, const String& name) {
  using Char = typename String::value_type;
  const bool endsSeparated = !path.empty() && path.back() == Char('\\');
  if (!endsSeparated && path.size() + 2 > kPathCch) {
    return std::nullopt;
  }
  const std::size_t tail = endsSeparated ? path.size() : path.size() + 1;
  if (!UsableName(name) || tail + name.size() + 1 > kPathCch) {
    return std::nullopt;
  }
  String child = path;
  if (!endsSeparated) {
    child += Char('\\');
  }
  child += name;
  return child;
}

// The link check opened the key itself (as a link, for querying) and asked
// for its link value: any answer but "none" or "key deleted" makes a link.
inline bool LinkByItsValue(long queryStatus) {
  return queryStatus != ERROR_FILE_NOT_FOUND && queryStatus != ERROR_KEY_DELETED;
}

// The key itself refused that open: the path leads somewhere else, a link,
// when it still opens for querying or then finds nothing where a key is
// stored. Where both opens are refused the key is an ordinary unreadable one.
inline bool LinkByItsPath(long openAsLinkStatus, long openStatus) {
  return openStatus == ERROR_SUCCESS ||
         (openStatus == ERROR_FILE_NOT_FOUND && openAsLinkStatus != ERROR_FILE_NOT_FOUND);
}

// A final delete that finds nothing: another process removed the key after
// the open, which counts as deleted, as an absent key does at the open.
inline bool FinalDeleteCounts(long status) { return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND; }

// After a subkey said it was gone, the same name listed again stops its
// level: it would come back at index 0 for ever.
template <class String>
bool ListedAgain(const String& listed, const String& previous) {
  return listed == previous;
}

}  // namespace support
