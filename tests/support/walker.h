// The walk's rules, retold once for every suite: which calls a level makes
// and in what order, which line each outcome prints, which listed names a
// level takes and where a path has room for them, what makes a key one not
// to list, what a final delete that finds nothing means, and when a name
// listed again stops a level. The walker asks a source what each call
// returned: a recorded trace when a run is checked, a model tree when a run
// is predicted. Over any string type, so that the stand-in suites (char16_t)
// and the Wine suite (wchar_t) share it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "regtree/delete_tree.h"
#include "tests/support/console.h"
#include "tests/support/paths.h"

namespace support {

// The walk's path buffer and its name buffer, terminators included.
constexpr std::size_t kPathCch = static_cast<std::size_t>(kDelKeyCch);
constexpr std::size_t kNameCch = MAX_PATH;

// The deepest chain of one-character keys below the fixed target that the
// walk deletes whole. A level enters such a child only while path,
// separator, name and terminator fit, that is with a path of at most
// kPathCch - 3 characters; the target has 16 and each level adds 2.
constexpr int kDeepestChain = static_cast<int>((kPathCch - 3 - (sizeof kTargetText - 1)) / 2 + 1);

// The registry calls of one level, in the order the walk can make them.
enum class Step {
  kDeleteOpen,   // the key stored at the path, opened as a link for DELETE
  kDelete,       // deleted through that handle
  kDeleteClose,  // that handle closed
  kOpen,         // the key stored at the path, opened as a link for reading
  kLinkQuery,    // the link value asked for on the level's handle
  kList,         // the subkey at index 0 listed on the level's handle
  kClose,        // the level's handle closed
};

// The platform call behind each step and what it passes.
enum class CallKind { kOpen, kDelete, kQuery, kList, kClose };

struct StepCall {
  CallKind kind;
  DWORD options;      // for an open
  REGSAM access;      // asked for by an open, held by the handle of the others
  const char* value;  // for the query: the value asked for
};

inline const char* const kLinkValueName = "SymbolicLinkValue";

constexpr StepCall CallOf(Step step) {
  switch (step) {
    case Step::kDeleteOpen:
      return {CallKind::kOpen, REG_OPTION_OPEN_LINK, DELETE, nullptr};
    case Step::kDelete:
      return {CallKind::kDelete, 0, DELETE, nullptr};
    case Step::kDeleteClose:
      return {CallKind::kClose, 0, DELETE, nullptr};
    case Step::kOpen:
      return {CallKind::kOpen, REG_OPTION_OPEN_LINK, KEY_READ, nullptr};
    case Step::kLinkQuery:
      return {CallKind::kQuery, 0, KEY_READ, kLinkValueName};
    case Step::kList:
      return {CallKind::kList, 0, KEY_READ, nullptr};
    case Step::kClose:
      return {CallKind::kClose, 0, KEY_READ, nullptr};
  }
  return {CallKind::kClose, 0, 0, nullptr};
}

inline const char* StepName(Step step) {
  switch (step) {
    case Step::kDeleteOpen:
      return "delete's open";
    case Step::kDelete:
      return "delete";
    case Step::kDeleteClose:
      return "delete's close";
    case Step::kOpen:
      return "open";
    case Step::kLinkQuery:
      return "link value query";
    case Step::kList:
      return "enumeration";
    case Step::kClose:
      return "close";
  }
  return "?";
}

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

// A key whose link value query answers anything but "no such value" may be
// a link, or cannot be told from one: it is not listed.
inline bool MayBeLink(long queryStatus) { return queryStatus != ERROR_FILE_NOT_FOUND; }

// A final delete that finds nothing, or finds the key deleted meanwhile:
// another process removed it, which counts as deleted, as an absent key
// does at the open.
inline bool FinalDeleteCounts(long status) {
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND || status == ERROR_KEY_DELETED;
}

// After a subkey said it was gone, the same name listed again stops its
// level: it would come back at index 0 for ever.
template <class String>
bool ListedAgain(const String& listed, const String& previous) {
  return listed == previous;
}

// What a source says a step's call returned. A source that cannot answer
// (a trace that does not go on as the walk does) says so, and the walk is
// not retold further.
template <class String>
struct Reply {
  bool answered = true;
  long status = ERROR_SUCCESS;  // as the walk reads it: the delete's mapped to a registry status
  String name;                  // for kList: the name listed
};

enum class Outcome { kDeleted, kLeft, kUntold };

// How a level ended, for sources that check more than the answers: a level
// whose subkey stayed and that was still deleted, say.
struct LevelEnd {
  bool childStayed = false;
  long finalStatus = ERROR_SUCCESS;
};

// The walk retold on a source. `Source` provides
//   Reply<String> Answer(Step step, const String& path);
//   void Ended(const String& path, const LevelEnd& end);  // may do nothing
template <class String, class Source>
class Walker {
 public:
  explicit Walker(Source& source) : source_(source) {}

  // The walk from `path`, as DeleteKeyAndSubkeys makes it.
  Outcome Walk(const String& path) { return Level(path); }

  // The lines of the walk so far, without line ends.
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  // The delete of the key stored at the path: the open's status where it
  // fails, the delete's otherwise; the handle is closed either way.
  std::optional<long> DeleteStored(const String& path) {
    const Reply<String> open = source_.Answer(Step::kDeleteOpen, path);
    if (!open.answered) {
      return std::nullopt;
    }
    if (open.status != ERROR_SUCCESS) {
      return open.status;
    }
    const Reply<String> deleted = source_.Answer(Step::kDelete, path);
    if (!deleted.answered || !source_.Answer(Step::kDeleteClose, path).answered) {
      return std::nullopt;
    }
    return deleted.status;
  }

  Outcome Level(const String& path) {
    const std::optional<long> first = DeleteStored(path);
    if (!first) {
      return Outcome::kUntold;
    }
    if (*first == ERROR_SUCCESS) {
      lines_.push_back(kFirstDeleted);
      return Outcome::kDeleted;
    }
    lines_.push_back(FirstRefused(*first));
    lines_.push_back(kTrying);

    const Reply<String> open = source_.Answer(Step::kOpen, path);
    if (!open.answered) {
      return Outcome::kUntold;
    }
    if (open.status == ERROR_FILE_NOT_FOUND) {
      lines_.push_back(kNotFound);
      return Outcome::kDeleted;
    }
    if (open.status != ERROR_SUCCESS) {
      lines_.push_back(OpenError(open.status));
      return Outcome::kLeft;
    }
    lines_.push_back(kOpened);

    LevelEnd end;
    const std::optional<bool> listed = Subkeys(path, end);
    if (!listed) {
      return Outcome::kUntold;
    }

    const Reply<String> close = source_.Answer(Step::kClose, path);
    if (!close.answered) {
      return Outcome::kUntold;
    }
    lines_.push_back(close.status == ERROR_SUCCESS ? kClosed : kCloseFailed);
    const std::optional<long> last = DeleteStored(path);
    if (!last) {
      return Outcome::kUntold;
    }
    end.finalStatus = *last;
    const bool deleted = FinalDeleteCounts(*last);
    lines_.push_back(deleted ? kFinalOk : kFinalFailed);
    source_.Ended(path, end);
    return deleted ? Outcome::kDeleted : Outcome::kLeft;
  }

  // The subkeys of the open level, listed at index 0 one at a time until one
  // stays; nothing where the source stopped answering.
  std::optional<bool> Subkeys(const String& path, LevelEnd& end) {
    const Reply<String> query = source_.Answer(Step::kLinkQuery, path);
    if (!query.answered) {
      return std::nullopt;
    }
    if (MayBeLink(query.status)) {
      lines_.push_back(kEnumFailed);
      return true;
    }
    Reply<String> listed = source_.Answer(Step::kList, path);
    if (!listed.answered) {
      return std::nullopt;
    }
    if (listed.status != ERROR_SUCCESS) {
      lines_.push_back(kEnumFailed);
      return true;
    }
    lines_.push_back(kEnumOk);
    for (;;) {
      const std::optional<String> child = ChildPath(path, listed.name);
      if (!child) {
        return true;
      }
      const Outcome outcome = Level(*child);
      if (outcome == Outcome::kUntold) {
        return std::nullopt;
      }
      if (outcome == Outcome::kLeft) {
        end.childStayed = true;
        return true;
      }
      String previous = std::move(listed.name);
      listed = source_.Answer(Step::kList, path);
      if (!listed.answered) {
        return std::nullopt;
      }
      if (listed.status != ERROR_SUCCESS || ListedAgain(listed.name, previous)) {
        return true;
      }
    }
  }

  Source& source_;
  std::vector<std::string> lines_;
};

// A tree as the walk will find it, for predicting a run.
template <class String>
struct ModelKey {
  String name;
  bool linkValue = false;          // carries the link value: a link, or a key that cannot be told from one
  bool refusesReads = false;       // its own security refuses KEY_READ: the level's open is refused
  bool refusesDelete = false;      // its own security refuses DELETE: the delete's open is refused
  std::vector<ModelKey> children;  // in listed order
};

// Answers each step from a model tree, as the platform would on a tree that
// nobody else changes: the statuses it returns, and the keys each delete
// removes, so that what is left of the model is what the walk leaves.
template <class String>
class ModelSource {
 public:
  ModelSource(std::optional<ModelKey<String>> target, String path)
      : target_(std::move(target)), path_(std::move(path)) {}

  Reply<String> Answer(Step step, const String& path) {
    Reply<String> reply;
    ModelKey<String>* parent = nullptr;
    ModelKey<String>* key = Find(path, parent);
    // Only a broken walk makes a call on a handle of a key it did not open.
    if (key == nullptr && step != Step::kDeleteOpen && step != Step::kOpen) {
      reply.status = ERROR_INVALID_HANDLE;
      return reply;
    }
    switch (step) {
      case Step::kDeleteOpen:
      case Step::kOpen:
        reply.status = key == nullptr                                                   ? ERROR_FILE_NOT_FOUND
                       : (step == Step::kOpen ? key->refusesReads : key->refusesDelete) ? ERROR_ACCESS_DENIED
                                                                                        : ERROR_SUCCESS;
        break;
      case Step::kDelete:
        // The platform refuses the delete of a key with subkeys.
        reply.status = !key->children.empty() ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
        if (key->children.empty()) {
          Remove(parent, key);
        }
        break;
      case Step::kLinkQuery:
        reply.status = key->linkValue ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        break;
      case Step::kList:
        if (key->children.empty()) {
          reply.status = ERROR_NO_MORE_ITEMS;
        } else {
          reply.name = key->children.front().name;
        }
        break;
      case Step::kDeleteClose:
      case Step::kClose:
        break;
    }
    return reply;
  }

  void Ended(const String& /*path*/, const LevelEnd& /*end*/) {}

  // What is left of the target; nothing when it is gone.
  const std::optional<ModelKey<String>>& Left() const { return target_; }

 private:
  // The key at `path`, navigated from the target by the names the walk put
  // in the path; null when absent.
  ModelKey<String>* Find(const String& path, ModelKey<String>*& parent) {
    using Char = typename String::value_type;
    parent = nullptr;
    if (!target_ || path.compare(0, path_.size(), path_) != 0) {
      return nullptr;
    }
    ModelKey<String>* key = &*target_;
    std::size_t begin = path_.size();
    while (begin < path.size()) {
      if (path[begin] == Char('\\')) {
        ++begin;
        continue;
      }
      std::size_t end = path.find(Char('\\'), begin);
      if (end == String::npos) {
        end = path.size();
      }
      const String name = path.substr(begin, end - begin);
      ModelKey<String>* next = nullptr;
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

  void Remove(ModelKey<String>* parent, ModelKey<String>* key) {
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

  std::optional<ModelKey<String>> target_;
  String path_;
};

template <class String>
struct ModelRun {
  std::vector<std::string> lines;        // the walk's, without the program's result line
  bool deleted = false;                  // the result: the target is gone
  std::optional<ModelKey<String>> left;  // what remains of the target, if anything
};

// The walk on `target` at `path` (nothing when the key is absent), predicted.
template <class String>
ModelRun<String> PredictWalk(const std::optional<ModelKey<String>>& target, const String& path) {
  ModelSource<String> source(target, path);
  Walker<String, ModelSource<String>> walker(source);
  ModelRun<String> run;
  run.deleted = walker.Walk(path) == Outcome::kDeleted;
  run.lines = walker.Lines();
  run.left = source.Left();
  return run;
}

namespace walker_detail {

template <class String>
void CollectPaths(const ModelKey<String>& key, const String& path, std::vector<String>& paths) {
  for (const auto& child : key.children) {
    String childPath = path;
    childPath += static_cast<typename String::value_type>('\\');
    childPath += child.name;
    paths.push_back(childPath);
    CollectPaths(child, childPath, paths);
  }
}

}  // namespace walker_detail

// Every key below `key` at `path`, parents before children, in listed
// order: as the stand-in's ListTree gives a tree.
template <class String>
std::vector<String> PathsBelow(const ModelKey<String>& key, const String& path) {
  std::vector<String> paths;
  walker_detail::CollectPaths(key, path, paths);
  return paths;
}

}  // namespace support
