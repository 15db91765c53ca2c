// The prediction of a walk on a tree as the walk will find it. A model tree
// holds what the walk needs to know of each key; a source answers each of
// the walk's calls from that tree, as a registry that nobody else changes
// would; and PredictWalk gives the lines, the result and what is left. The
// walk's rules are the walker's (tests/support/walker.h): this file only
// answers the calls.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/support/walker.h"

namespace support {

// A tree as the walk will find it, for predicting a run.
struct ModelKey {
  String name;
  bool linkValue = false;          // carries the link value: a link, or a key that cannot be told from one
  bool refusesReads = false;       // its own security refuses KEY_READ: every open for reading is refused
  bool refusesDelete = false;      // its own security refuses DELETE: every open for DELETE is refused
  std::vector<ModelKey> children;  // in listed order
};

// Answers each step from a model tree, as the platform would on a tree that
// nobody else changes: the statuses it returns, and the keys each delete
// removes, so that what is left of the model is what the walk leaves.
class ModelSource {
 public:
  ModelSource(std::optional<ModelKey> target, String path) : target_(std::move(target)), path_(std::move(path)) {}

  Reply Answer(Op step, HandleRole handle, const String& path) {
    Reply reply;
    ModelKey* parent = nullptr;
    ModelKey* key = Find(path, parent);
    if (step == Op::CloseKey) {
      return reply;
    }
    // Only a broken walk makes a call on a handle of a key it did not open.
    if (key == nullptr && step != Op::OpenKey) {
      reply.status = ERROR_INVALID_HANDLE;
      return reply;
    }
    switch (step) {
      case Op::OpenKey:
        reply.status = key == nullptr          ? ERROR_FILE_NOT_FOUND
                       : Refuses(*key, handle) ? ERROR_ACCESS_DENIED
                                               : ERROR_SUCCESS;
        break;
      case Op::DeleteKey:
        // The platform refuses the delete of a key with subkeys.
        reply.status = !key->children.empty() ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
        if (key->children.empty()) {
          Remove(parent, key);
        }
        break;
      case Op::QueryValue:
        reply.status = key->linkValue ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        break;
      case Op::EnumKey:
        if (key->children.empty()) {
          reply.status = ERROR_NO_MORE_ITEMS;
        } else {
          reply.name = key->children.front().name;
        }
        break;
      case Op::CloseKey:
        break;
    }
    return reply;
  }

  void Ended(const String& /*path*/, const LevelEnd& /*end*/) {}

  // What is left of the target; nothing when it is gone.
  const std::optional<ModelKey>& Left() const { return target_; }

 private:
  // An open is refused where the key's own security refuses a right it asks for.
  static bool Refuses(const ModelKey& key, HandleRole handle) {
    const REGSAM refused = (key.refusesReads ? KEY_READ : 0) | (key.refusesDelete ? DELETE : 0);
    return (RightsOf(handle) & refused) != 0;
  }

  // The key at `path`, navigated from the target by the names the walk put
  // in the path; null when absent.
  ModelKey* Find(const String& path, ModelKey*& parent) {
    parent = nullptr;
    if (!target_ || path.compare(0, path_.size(), path_) != 0) {
      return nullptr;
    }
    // At or below the target: its path, then nothing or a separator.
    if (path.size() > path_.size() && path[path_.size()] != u'\\' && (path_.empty() || path_.back() != u'\\')) {
      return nullptr;
    }
    ModelKey* key = &*target_;
    std::size_t begin = path_.size();
    while (begin < path.size()) {
      if (path[begin] == u'\\') {
        ++begin;
        continue;
      }
      std::size_t end = path.find(u'\\', begin);
      if (end == String::npos) {
        end = path.size();
      }
      const String name = path.substr(begin, end - begin);
      ModelKey* next = nullptr;
      for (auto& child : key->children) {
        if (child.name == name) {
          next = &child;
          break;
        }
      }
      if (next == nullptr) {
        return nullptr;
      }
      parent = key;
      key = next;
      begin = end;
    }
    return key;
  }

  void Remove(ModelKey* parent, ModelKey* key) {
    if (parent == nullptr) {
      target_.reset();
      return;
    }
    for (auto it = parent->children.begin(); it != parent->children.end(); ++it) {
      if (&*it == key) {
        parent->children.erase(it);
        return;
      }
    }
  }

  std::optional<ModelKey> target_;
  String path_;
};

// What a report names where what a run leaves differs from the prediction.
inline const char* const kPredictedBy = "the walk of tests/support/walker.h on the model of tests/support/model.h";

// What the walk does on a model tree, as PredictWalk predicts it.
struct ModelRun {
  std::vector<std::string> lines;  // the walk's, without the program's result line
  std::vector<Why> why;            // why each line, for a report where a run parts from it
  bool deleted = false;            // the result: the target is gone
  std::optional<ModelKey> left;    // what remains of the target, if anything
};

// The walk on `target` at `path` (nothing when the key is absent), predicted.
inline ModelRun PredictWalk(const std::optional<ModelKey>& target, const String& path) {
  ModelSource source(target, path);
  Walker<ModelSource> walker(source);
  ModelRun run;
  run.deleted = walker.Walk(path);
  run.lines = walker.Lines();
  run.why = walker.LineWhys();
  run.left = source.Left();
  return run;
}

// Appends to `paths` every key below `key` at `path`, parents before
// children, in listed order.
inline void CollectPaths(const ModelKey& key, const String& path, std::vector<String>& paths) {
  for (const auto& child : key.children) {
    String childPath = path;
    childPath += u'\\';
    childPath += child.name;
    paths.push_back(childPath);
    CollectPaths(child, childPath, paths);
  }
}

// Every key below `key` at `path`, parents before children, in listed
// order, as the stand-in's ListTree gives a tree. Every suite lists a
// tree's paths by it.
inline std::vector<String> PathsBelow(const ModelKey& key, const String& path) {
  std::vector<String> paths;
  CollectPaths(key, path, paths);
  return paths;
}

}  // namespace support
