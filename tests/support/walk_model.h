// The walk retold on a tree that nobody changes meanwhile. From the tree as
// the registry lists it, and what the walk will find at each key, it gives
// the lines the walk prints, its result and what it leaves. The fault suite
// checks its fault-free runs against it; the Wine suite takes its expected
// runs from it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/console.h"
#include "tests/support/paths.h"
#include "tests/support/walk_rules.h"

namespace support {

// What the walk finds at a key when it checks it and enters it.
enum class Found {
  kOrdinary,
  // A registry link: its value gives it away, or, where the link refuses
  // the check, the path that still leads somewhere.
  kLink,
  // An ordinary key carrying a value named as the link value: the check
  // cannot tell it from a link.
  kLinkValue,
  // Refuses KEY_QUERY_VALUE, so KEY_READ too: both opens of the check are
  // refused, and so is the level's open. Its delete needs no reading.
  kRefusesReads,
};

template <class String>
struct ModelKey {
  String name;
  Found found = Found::kOrdinary;
  bool refusesDelete = false;
  std::vector<ModelKey> children;  // in listed order
};

template <class String>
struct ModelRun {
  std::vector<std::string> lines;        // the walk's, without the program's result line
  bool deleted = false;                  // the result: the target is gone
  std::optional<ModelKey<String>> left;  // what remains of the target, if anything
};

namespace model_detail {

// The platform refuses the delete of a key that has subkeys, and any access
// that a key's security denies, with the same status.
constexpr long kRefused = ERROR_ACCESS_DENIED;

// The link check's verdict from the answers the key gives it.
inline bool TakenForLink(Found found) {
  switch (found) {
    case Found::kOrdinary:
      return LinkByItsValue(ERROR_FILE_NOT_FOUND);
    case Found::kLink:
    case Found::kLinkValue:
      return LinkByItsValue(ERROR_SUCCESS);
    case Found::kRefusesReads:
      return LinkByItsPath(kRefused, kRefused);
  }
  return true;
}

// One level: returns whether the key is gone, and removes from `key` the
// subkeys that are.
template <class String>
bool Retell(ModelKey<String>& key, const String& path, std::vector<std::string>& lines) {
  if (TakenForLink(key.found)) {
    return false;  // left alone without a word
  }
  if (key.children.empty() && !key.refusesDelete) {
    lines.push_back(kFirstDeleted);
    return true;
  }
  lines.push_back(FirstRefused(kRefused));
  lines.push_back(kTrying);
  if (key.found == Found::kRefusesReads) {
    lines.push_back(OpenError(kRefused));
    return false;
  }
  lines.push_back(kOpened);
  lines.push_back(key.children.empty() ? kEnumFailed : kEnumOk);
  // Subkeys go in listed order until one stays.
  std::size_t gone = 0;
  for (; gone < key.children.size(); ++gone) {
    ModelKey<String>& child = key.children[gone];
    const std::optional<String> childPath = ChildPath(path, child.name);
    if (!childPath || !Retell(child, *childPath, lines)) {
      break;
    }
  }
  key.children.erase(key.children.begin(), key.children.begin() + static_cast<std::ptrdiff_t>(gone));
  lines.push_back(kClosed);
  if (key.children.empty() && !key.refusesDelete) {
    lines.push_back(kFinalOk);
    return true;
  }
  lines.push_back(kFinalFailed);
  return false;
}

template <class String>
void CollectPaths(const ModelKey<String>& key, const String& path, std::vector<String>& paths) {
  for (const auto& child : key.children) {
    const String childPath = Join(path, child.name);
    paths.push_back(childPath);
    CollectPaths(child, childPath, paths);
  }
}

}  // namespace model_detail

// The walk on `target` at `path` (nothing when the key is absent).
template <class String>
ModelRun<String> RetellWalk(const std::optional<ModelKey<String>>& target, const String& path) {
  ModelRun<String> run;
  if (!target) {
    // Neither open of the check finds it, which is no link; the delete and
    // the open find nothing either, which counts as deleted.
    run.lines = {FirstRefused(ERROR_FILE_NOT_FOUND), kTrying, kNotFound};
    run.deleted = true;
    return run;
  }
  ModelKey<String> left = *target;
  run.deleted = model_detail::Retell(left, path, run.lines);
  if (!run.deleted) {
    run.left = std::move(left);
  }
  return run;
}

// Every key below `key` at `path`, parents before children, in listed
// order: as the stand-in's ListTree gives a tree.
template <class String>
std::vector<String> PathsBelow(const ModelKey<String>& key, const String& path) {
  std::vector<String> paths;
  model_detail::CollectPaths(key, path, paths);
  return paths;
}

}  // namespace support
