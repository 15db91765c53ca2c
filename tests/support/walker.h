// The walk's rules, stated once for every suite: which calls a level makes
// on which handle and in what order, which line each outcome prints, which
// listed names a level takes and where a path has room for them, what makes
// a key one not to list, when the last delete goes through the level's own
// handle, what a final delete that finds nothing means, and when a name
// listed again stops a level. The walker asks a source what each call
// returned: a recorded trace when a run is checked, a model tree
// (tests/support/model.h) when a run is predicted. On UTF-16 strings; the
// Wine suite converts its wide strings, also UTF-16, at its boundary.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/vocabulary.h"
#include "tests/support/buffers.h"
#include "tests/support/console.h"
#include "tests/support/walk_facts.h"

namespace support {

// Every suite's paths and names: UTF-16, as the platform's own wide strings.
using String = std::u16string;

// The handles a level may open, by what each is for.
enum class HandleRole {
  kLevel,     // the key stored at the path, for DELETE and reading: both deletes and the listing
  kListing,   // the same key for reading alone, where the level's open was refused
  kDeleting,  // the same key for DELETE alone, to delete it by its path
};

// The calls the walk makes on a handle: its open, the delete through it, the
// link value query, the listing at index 0, and its close.
using regdel::Op;

// The rights each handle asks for at its open and holds after.
inline REGSAM RightsOf(HandleRole handle) {
  switch (handle) {
    case HandleRole::kLevel:
      return kLevelAccess;
    case HandleRole::kListing:
      return kListingAccess;
    case HandleRole::kDeleting:
      return kDeleteAccess;
  }
  return 0;
}

inline const char* RoleName(HandleRole handle) {
  switch (handle) {
    case HandleRole::kLevel:
      return "level's handle";
    case HandleRole::kListing:
      return "listing handle";
    case HandleRole::kDeleting:
      return "deleting handle";
  }
  return "?";
}

inline const char* CallName(Op step) {
  switch (step) {
    case Op::OpenKey:
      return "open";
    case Op::DeleteKey:
      return "delete";
    case Op::QueryValue:
      return "link value query";
    case Op::EnumKey:
      return "enumeration";
    case Op::CloseKey:
      return "close";
  }
  return "?";
}

// A listed name that a null-terminated path carries whole: 1 to 259 units,
// none of them NUL or a separator. Any other names a key no path reaches.
inline bool UsableName(const String& name) {
  if (name.empty() || name.size() >= kNameCch) {
    return false;
  }
  for (const char16_t c : name) {
    if (c == u'\0' || c == u'\\') {
      return false;
    }
  }
  return true;
}

// The path by which the level at `path` names its listed subkey `name`, or
// nothing where the level stops there instead, as after a subkey it cannot
// delete: the name is not usable, or the separator (unless the path ends
// with one) or the name do not fit with their terminator.
inline std::optional<String> ChildPath(const String& path, const String& name) {
  const bool endsSeparated = !path.empty() && path.back() == u'\\';
  if (!endsSeparated && path.size() + 2 > kPathCch) {
    return std::nullopt;
  }
  const std::size_t tail = endsSeparated ? path.size() : path.size() + 1;
  if (!UsableName(name) || tail + name.size() + 1 > kPathCch) {
    return std::nullopt;
  }
  String child = path;
  if (!endsSeparated) {
    child += u'\\';
  }
  child += name;
  return child;
}

// A key whose link value query answers anything but "no such value" may be
// a link, or cannot be told from one: it is not listed.
inline bool MayBeLink(long queryStatus) { return queryStatus != ERROR_FILE_NOT_FOUND; }

// The level's last delete goes through its own handle only when that
// handle's last listing answered that no subkey is left. A key that another
// process deleted answers otherwise, and a delete through its handle could
// succeed while a new key stands at its path; every other end of the
// listing (a subkey that stayed, a name the path cannot carry, a link, a
// failure) names the path afresh.
inline bool ListingEmptied(long listStatus) { return listStatus == ERROR_NO_MORE_ITEMS; }

// A final delete that finds nothing, or finds the key deleted meanwhile:
// another process removed it, which counts as deleted, as an absent key
// does at the open.
inline bool FinalDeleteCounts(long status) {
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND || status == ERROR_KEY_DELETED;
}

// After a subkey said it was gone, the same name listed again stops its
// level: it would come back at index 0 for ever.
inline bool ListedAgain(const String& listed, const String& previous) { return listed == previous; }

// What a source says a call returned.
struct Reply {
  long status = ERROR_SUCCESS;  // as the walk reads it: the delete's mapped to a registry status
  String name;                  // for kList: the name listed
};

// How a level ended, for sources that check more than the answers: a level
// whose subkey stayed and that was still deleted, say.
struct LevelEnd {
  bool childStayed = false;
  long finalStatus = ERROR_SUCCESS;
};

// The walk, made on a source. `Source` provides
//   Reply Answer(Op step, HandleRole handle, const String& path);
//   void Ended(const String& path, const LevelEnd& end);  // may do nothing
// A source that cannot answer (a trace that does not go on as the walk
// does) throws, and the lines so far stay readable.
template <class Source>
class Walker {
 public:
  explicit Walker(Source& source) : source_(source) {}

  // The walk from `path`, as DeleteKeyAndSubkeys makes it: true when it
  // reports the key deleted.
  bool Walk(const String& path) { return Level(path); }

  // The lines of the walk so far, without line ends.
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  long Ask(Op step, HandleRole handle, const String& path) { return source_.Answer(step, handle, path).status; }

  // The delete of the key stored at the path through a handle of its own:
  // the open's status where it fails, the delete's otherwise.
  long DeleteByPath(const String& path) {
    const long open = Ask(Op::OpenKey, HandleRole::kDeleting, path);
    if (open != ERROR_SUCCESS) {
      return open;
    }
    const long deleted = Ask(Op::DeleteKey, HandleRole::kDeleting, path);
    Ask(Op::CloseKey, HandleRole::kDeleting, path);
    return deleted;
  }

  bool Level(const String& path) {
    const long open = Ask(Op::OpenKey, HandleRole::kLevel, path);
    if (open == ERROR_SUCCESS) {
      return HeldLevel(path);
    }
    if (open == ERROR_FILE_NOT_FOUND) {
      Refused(open);
      lines_.push_back(kNotFound);
      return true;
    }
    return LevelByPath(path);
  }

  bool HeldLevel(const String& path) {
    const long first = Ask(Op::DeleteKey, HandleRole::kLevel, path);
    if (first == ERROR_SUCCESS) {
      Ask(Op::CloseKey, HandleRole::kLevel, path);
      lines_.push_back(kFirstDeleted);
      return true;
    }
    Refused(first);
    return SubkeysThenKey(path, HandleRole::kLevel);
  }

  bool LevelByPath(const String& path) {
    const long first = DeleteByPath(path);
    if (first == ERROR_SUCCESS) {
      lines_.push_back(kFirstDeleted);
      return true;
    }
    Refused(first);
    const long open = Ask(Op::OpenKey, HandleRole::kListing, path);
    if (open == ERROR_FILE_NOT_FOUND) {
      lines_.push_back(kNotFound);
      return true;
    }
    if (open != ERROR_SUCCESS) {
      lines_.push_back(OpenError(open));
      return false;
    }
    return SubkeysThenKey(path, HandleRole::kListing);
  }

  void Refused(long status) {
    lines_.push_back(FirstRefused(status));
    lines_.push_back(kTrying);
  }

  bool SubkeysThenKey(const String& path, HandleRole handle) {
    lines_.push_back(kOpened);
    LevelEnd end;
    const bool through = Subkeys(path, handle, end) && handle == HandleRole::kLevel;
    long last = through ? Ask(Op::DeleteKey, handle, path) : ERROR_SUCCESS;
    lines_.push_back(Ask(Op::CloseKey, handle, path) == ERROR_SUCCESS ? kClosed : kCloseFailed);
    if (!through) {
      last = DeleteByPath(path);
    }
    end.finalStatus = last;
    const bool deleted = FinalDeleteCounts(last);
    lines_.push_back(deleted ? kFinalOk : kFinalFailed);
    source_.Ended(path, end);
    return deleted;
  }

  // The subkeys of the open level, listed at index 0 one at a time until one
  // stays: whether the last listing emptied the key.
  bool Subkeys(const String& path, HandleRole handle, LevelEnd& end) {
    if (MayBeLink(Ask(Op::QueryValue, handle, path))) {
      lines_.push_back(kEnumFailed);
      return false;
    }
    Reply listed = source_.Answer(Op::EnumKey, handle, path);
    if (listed.status != ERROR_SUCCESS) {
      lines_.push_back(kEnumFailed);
      return ListingEmptied(listed.status);
    }
    lines_.push_back(kEnumOk);
    for (;;) {
      const std::optional<String> child = ChildPath(path, listed.name);
      if (!child) {
        return false;
      }
      if (!Level(*child)) {
        end.childStayed = true;
        return false;
      }
      String previous = std::move(listed.name);
      listed = source_.Answer(Op::EnumKey, handle, path);
      if (listed.status != ERROR_SUCCESS) {
        return ListingEmptied(listed.status);
      }
      if (ListedAgain(listed.name, previous)) {
        return false;
      }
    }
  }

  Source& source_;
  std::vector<std::string> lines_;
};

}  // namespace support
