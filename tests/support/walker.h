// The walk's rules, stated once for every suite. They say which calls a
// level makes, on which handle and in what order, and which line each
// outcome prints. They say which listed names a level takes and where a
// path has room for them, what makes a key one not to list, when the last
// delete goes through the level's own handle, what a final delete that finds
// nothing means, and when a name listed again stops a level.
//
// The walker asks a source what each call returned: a recorded trace when a
// run is checked, or a model tree (tests/support/model.h) when a run is
// predicted. Each call and each line is made under a named rule, so that a
// run that parts from the walker is reported once, with the rule that
// predicted otherwise; the report's helpers are here too (PartingText).
// Everything is in UTF-16 strings. The Wine suite converts its wide strings,
// which are UTF-16 as well, at its boundary.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/vocabulary.h"
#include "tests/support/buffers.h"
#include "tests/support/console.h"
#include "tests/support/link_value.h"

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

// What each call does, in the walk's words, from the one table of the
// calls' names (platform/vocabulary.h).
using regdel::CallName;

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

// Why the walker made a call or printed a line: the rule of this file it
// made it under, and the last decision a small rule took before it, which
// it follows from.
struct Why {
  const char* rule = "Walker::Walk, the walk ends with its first level";
  const char* decided = nullptr;  // none before the first decision
  const char* outcome = "";
};

// Where to look when a run parts from a case or from these rules.
inline const char* const kWhereToLook =
    "the walk is regtree/regdelnode.cpp, its rules tests/support/walker.h: a change meant in one is made in the "
    "other alike";

// The first line (from 0), among the first `count`, where `lines` and
// `expected` differ, a line that one of them lacks included; nothing where
// they agree.
inline std::optional<std::size_t> FirstDifference(const std::vector<std::string>& lines,
                                                  const std::vector<std::string>& expected,
                                                  std::size_t count = std::numeric_limits<std::size_t>::max()) {
  count = std::min(count, std::max(lines.size(), expected.size()));
  for (std::size_t i = 0; i < count; ++i) {
    if (i == lines.size() || i == expected.size() || lines[i] != expected[i]) {
      return i;
    }
  }
  return std::nullopt;
}

// Line `i` of `lines` in quotes, or `none` past their end.
inline std::string Quoted(const std::vector<std::string>& lines, std::size_t i, const char* none) {
  return i < lines.size() ? "\"" + lines[i] + "\"" : std::string(none);
}

// Where a run's lines part from a case's literal ones, as text: the first
// line that differs and the run's line before it; empty where they agree.
// The report where a run parts from the walk's rules is PartingText, below.
inline std::string LinesPartText(const std::vector<std::string>& run, const std::vector<std::string>& expected) {
  const std::optional<std::size_t> i = FirstDifference(run, expected);
  if (!i) {
    return {};
  }
  return "the run's lines part from the case's at line " + std::to_string(*i + 1) + ": " + Quoted(run, *i, "no line") +
         ", the case gives " + Quoted(expected, *i, "no more lines") +
         "\n  just before: " + (*i == 0 ? std::string("nothing, it is the first") : Quoted(run, *i - 1, ""));
}

// The one report of a run that parts from these rules, at its first
// difference: what the run did where the rules give otherwise, what it did
// just before, the rule here that predicted otherwise, and where the walk
// itself is.
inline std::string PartingText(const std::string& where, const std::string& run, const std::string& rules,
                               const std::string& before, const Why& why) {
  std::string text = "the run parts from the walk's rules at " + where + ": " + run + ", the rules give " + rules;
  text += "\n  just before: " + (before.empty() ? std::string("nothing, it is the first") : before);
  text += "\n  predicted by tests/support/walker.h, " + std::string(why.rule);
  if (why.decided != nullptr) {
    text += ", after " + std::string(why.decided) + ": " + why.outcome;
  }
  text += std::string("\n  ") + kWhereToLook;
  return text;
}

// The same, at line `i` (from 0) of the run's `lines` where the rules give
// `expected`, `why` being why they give it.
inline std::string LinePartingText(const std::vector<std::string>& lines, const std::vector<std::string>& expected,
                                   std::size_t i, const Why& why) {
  return PartingText("line " + std::to_string(i + 1), Quoted(lines, i, "no line"), Quoted(expected, i, "no more lines"),
                     i == 0 ? std::string() : Quoted(lines, i - 1, ""), why);
}

// What a source says a call returned.
struct Reply {
  long status = ERROR_SUCCESS;  // as the walk reads it: the delete's mapped to a registry status
  String name;                  // for Op::EnumKey: the name listed
};

// The most calls the walk makes per key of a tree, whatever each call
// answers: all that a level makes on its own key where its open for both
// rights is refused and each step opens the key for what it needs alone,
// the last listing that finds none left among them, and the listing of its
// parent that named it. The stand-in's call budget (BudgetFor in
// tests/support/standin_run.cpp) is computed from it, and
// tests/native/walk_budget_test.cpp finds it again from the Walker below on
// every answer: a change to these rules that makes more calls, or fewer,
// fails there until this changes with it.
inline constexpr int kMostCallsPerKey = 12;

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
// does) throws, and the lines so far stay readable. Each call and each line
// is made under a named rule of this file, and the walker keeps the last
// decision a small rule took: where a run parts from the walker, its report
// names the rule that predicted otherwise.
template <class Source>
class Walker {
 public:
  explicit Walker(Source& source) : source_(source) {}

  // The walk from `path`, as DeleteKeyAndSubkeys makes it: true when it
  // reports the key deleted.
  bool Walk(const String& path) { return Level(path); }

  // The lines of the walk so far, without line ends.
  const std::vector<std::string>& Lines() const { return lines_; }

  // Why it asked for its last call; and why it printed each line, one for
  // each of Lines().
  const Why& CallWhy() const { return call_; }
  const std::vector<Why>& LineWhys() const { return lineWhys_; }
  // Why it printed line `i` (from 0); past the last, why it ended there.
  Why LineWhy(std::size_t i) const { return i < lineWhys_.size() ? lineWhys_[i] : Ended(); }
  // Why the walk ended after its last call and line.
  Why Ended() const {
    Why why = call_;
    why.rule = Why().rule;
    return why;
  }

 private:
  Reply Answer(Op step, HandleRole handle, const String& path, const char* rule) {
    call_.rule = rule;
    return source_.Answer(step, handle, path);
  }
  long Ask(Op step, HandleRole handle, const String& path, const char* rule) {
    return Answer(step, handle, path, rule).status;
  }
  void Say(const std::string& line, const char* rule) {
    lines_.push_back(line);
    Why why = call_;
    why.rule = rule;
    lineWhys_.push_back(why);
  }
  void Decided(const char* rule, const char* outcome) {
    call_.decided = rule;
    call_.outcome = outcome;
  }

  // The delete of the key stored at the path through a handle of its own:
  // the open's status where it fails, the delete's otherwise.
  long DeleteByPath(const String& path, const char* rule) {
    const long open = Ask(Op::OpenKey, HandleRole::kDeleting, path, rule);
    if (open != ERROR_SUCCESS) {
      return open;
    }
    const long deleted = Ask(Op::DeleteKey, HandleRole::kDeleting, path, rule);
    Ask(Op::CloseKey, HandleRole::kDeleting, path, rule);
    return deleted;
  }

  bool Level(const String& path) {
    const long open =
        Ask(Op::OpenKey, HandleRole::kLevel, path, "Walker::Level, a level opens its key for both rights");
    if (open == ERROR_SUCCESS) {
      return HeldLevel(path);
    }
    if (open == ERROR_FILE_NOT_FOUND) {
      const char* rule = "Walker::Level, a key absent at the level's open counts as deleted";
      Refused(open, rule);
      Say(kNotFound, rule);
      return true;
    }
    return LevelByPath(path);
  }

  bool HeldLevel(const String& path) {
    const long first = Ask(Op::DeleteKey, HandleRole::kLevel, path,
                           "Walker::HeldLevel, the first delete goes through the level's handle");
    if (first == ERROR_SUCCESS) {
      const char* rule = "Walker::HeldLevel, a key deleted at the first attempt closes its handle unreported";
      Ask(Op::CloseKey, HandleRole::kLevel, path, rule);
      Say(kFirstDeleted, rule);
      return true;
    }
    Refused(first, "Walker::HeldLevel, a refused first delete prints its status");
    return SubkeysThenKey(path, HandleRole::kLevel);
  }

  bool LevelByPath(const String& path) {
    const long first =
        DeleteByPath(path, "Walker::LevelByPath, a level whose open was refused deletes its key by its path");
    if (first == ERROR_SUCCESS) {
      Say(kFirstDeleted, "Walker::LevelByPath, a key deleted by its path at the first attempt");
      return true;
    }
    Refused(first, "Walker::LevelByPath, a refused first delete prints its status");
    const long open = Ask(Op::OpenKey, HandleRole::kListing, path,
                          "Walker::LevelByPath, then it opens the key for reading alone, to list it");
    if (open == ERROR_FILE_NOT_FOUND) {
      Say(kNotFound, "Walker::LevelByPath, a key absent at the listing's open counts as deleted");
      return true;
    }
    if (open != ERROR_SUCCESS) {
      Say(OpenError(open), "Walker::LevelByPath, a listing's open refused otherwise leaves the key");
      return false;
    }
    return SubkeysThenKey(path, HandleRole::kListing);
  }

  void Refused(long status, const char* rule) {
    Say(FirstRefused(status), rule);
    Say(kTrying, rule);
  }

  bool SubkeysThenKey(const String& path, HandleRole handle) {
    Say(kOpened, "Walker::SubkeysThenKey, an open level says so before its listing");
    LevelEnd end;
    const bool through = Subkeys(path, handle, end) && handle == HandleRole::kLevel;
    long last = through ? Ask(Op::DeleteKey, handle, path,
                              "Walker::SubkeysThenKey, the last delete through the level's handle (ListingEmptied)")
                        : ERROR_SUCCESS;
    const char* closeRule = "Walker::SubkeysThenKey, the level closes its handle and prints how that went";
    Say(Ask(Op::CloseKey, handle, path, closeRule) == ERROR_SUCCESS ? kClosed : kCloseFailed, closeRule);
    if (!through) {
      last = DeleteByPath(path, "Walker::SubkeysThenKey, the last delete names the path afresh (ListingEmptied)");
    }
    end.finalStatus = last;
    const bool deleted = FinalDeleteCounts(last);
    Decided("FinalDeleteCounts", deleted ? "the key counts as deleted" : "the key stays");
    Say(deleted ? kFinalOk : kFinalFailed, "Walker::SubkeysThenKey, the last delete's line (FinalDeleteCounts)");
    source_.Ended(path, end);
    return deleted;
  }

  // The subkeys of the open level, listed at index 0 one at a time until one
  // stays: whether the last listing emptied the key.
  bool Subkeys(const String& path, HandleRole handle, LevelEnd& end) {
    const long query =
        Ask(Op::QueryValue, handle, path, "Walker::Subkeys, the level asks for the link value before listing");
    if (MayBeLink(query)) {
      Decided("MayBeLink", "the key may be a link and is not listed");
      Say(kEnumFailed, "Walker::Subkeys, a key that may be a link is not listed (MayBeLink)");
      return false;
    }
    const char* listRule = "Walker::Subkeys, the level lists at index 0 until a subkey stays";
    Reply listed = Answer(Op::EnumKey, handle, path, listRule);
    if (listed.status != ERROR_SUCCESS) {
      Decided("ListingEmptied",
              ListingEmptied(listed.status) ? "the first listing found the key empty" : "the first listing failed");
      Say(kEnumFailed, "Walker::Subkeys, a first listing that gives no name prints its failure");
      return ListingEmptied(listed.status);
    }
    Say(kEnumOk, "Walker::Subkeys, a first listing that gives a name says so");
    for (;;) {
      const std::optional<String> child = ChildPath(path, listed.name);
      if (!child) {
        Decided("ChildPath", UsableName(listed.name) ? "no room in the path buffer: the level stops"
                                                     : "a name no path carries (UsableName): the level stops");
        return false;
      }
      Decided("ChildPath", "the level enters its listed subkey");
      if (!Level(*child)) {
        Decided("Walker::Subkeys", "a subkey stayed: its level stops");
        end.childStayed = true;
        return false;
      }
      String previous = std::move(listed.name);
      listed = Answer(Op::EnumKey, handle, path, listRule);
      if (listed.status != ERROR_SUCCESS) {
        Decided("ListingEmptied", ListingEmptied(listed.status) ? "the listing found the key empty"
                                                                : "the listing failed: the level stops");
        return ListingEmptied(listed.status);
      }
      if (ListedAgain(listed.name, previous)) {
        Decided("ListedAgain", "the same name listed again stops the level");
        return false;
      }
    }
  }

  Source& source_;
  std::vector<std::string> lines_;
  Why call_;
  std::vector<Why> lineWhys_;
};

}  // namespace support
