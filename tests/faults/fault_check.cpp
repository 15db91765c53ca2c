// Runs the walk on the stand-in registry and checks a run against the rules
// of the walk alone.
#include "tests/faults/fault_check.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "app/report.h"
#include "regtree/delete_tree.h"
#include "tests/native/walk_support.h"

namespace faulttest {
namespace {

using standin::Call;
using standin::Op;
using walktest::Utf8;

constexpr std::size_t kBufferCch = kDelKeyCch;
constexpr WCHAR kSeparator = u'\\';
// Only the prefix; the digit follows it. Recognizer builds the expected line from it and
// ResultFromLastLine parses the printed one with it, so both must keep the same text.
const std::string kResultLine = "RegDelnode() returns ";

bool Below(const std::u16string& path, const std::u16string& ancestor) {
  return path.size() > ancestor.size() + 1 && path.compare(0, ancestor.size(), ancestor) == 0 &&
         path[ancestor.size()] == kSeparator;
}

bool InTree(const World& world, const std::u16string& path) {
  return path == world.target || Below(path, world.target);
}

bool Contains(const std::vector<std::u16string>& paths, const std::u16string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// Matches the link's own path only; ThroughLink also takes the paths below it.
bool IsLink(const World& world, const std::u16string& path) { return Contains(world.links, path); }

// A name that a null-terminated path carries whole, as the walk requires
// before it names a listed key.
bool Usable(const std::u16string& name) {
  // With MAX_PATH at 260 the longest accepted name has 259 characters. The null is added as a
  // counted character, since a null inside the literal would end the string there and drop out of
  // the search.
  return !name.empty() && name.size() < MAX_PATH &&
         name.find_first_of(u"\\" + std::u16string(1, u'\0')) == std::u16string::npos;
}

// The path is a link, or goes through one.
bool ThroughLink(const World& world, const std::u16string& path) {
  return std::any_of(world.links.begin(), world.links.end(),
                     [&](const std::u16string& link) { return path == link || Below(path, link); });
}

// The calls of a level's link check: the open as a link, the query and the
// close; or, where that open failed, the ordinary open for querying and its
// close.
bool IsLinkCheckCall(const Call& call) {
  // The access tells the check's calls from the level's own: the level opens its key with
  // KEY_READ, so neither that open nor its close matches here.
  return (call.op == Op::OpenKey && (call.options == REG_OPTION_OPEN_LINK || call.access == KEY_QUERY_VALUE)) ||
         call.op == Op::QueryValue || (call.op == Op::CloseKey && call.access == KEY_QUERY_VALUE);
}

// Options 0 sets it apart from the open as a link, and KEY_QUERY_VALUE from the level's open for
// reading.
bool IsSecondCheckOpen(const Call& call) {
  return call.op == Op::OpenKey && call.options == 0 && call.access == KEY_QUERY_VALUE;
}

// Execute takes this listing before the walk and CheckState takes it again afterwards, so
// comparing the two vectors shows any key added or removed outside the target's tree.
std::vector<std::u16string> OutsideKeys(const World& world) {
  std::vector<std::u16string> keys;
  for (auto& path : standin::ListTree(HKEY_CURRENT_USER, u"")) {
    if (!InTree(world, path)) {
      keys.push_back(std::move(path));
    }
  }
  return keys;
}

std::string CallText(const Call& call) {
  std::string text = "call " + std::to_string(call.number) + " " + standin::OpName(call.op) + "(" + Utf8(call.path);
  if (call.op == Op::OpenKey) {
    text += ", options " + std::to_string(call.options) + ", access " + std::to_string(call.access);
  }
  text += ") = " + std::to_string(call.status);
  if (call.injected) {
    text += " (injected)";
  }
  return text;
}

// Reads the run as the walk's levels, one step at a time, and stops at the
// first step that is not what the rules allow there.
class Recognizer {
 public:
  // Keeps references, not copies, so the world and the run must outlive it.
  Recognizer(const World& world, const WalkRun& run) : world_(world), run_(run) {}

  // Level consumes the calls and lines of the whole tree by recursion and returns what the walk
  // should have returned. What is then left over is itself a problem, but that is asked only when
  // nothing failed earlier, because after a failure the two cursors stand somewhere in the middle
  // of the run.
  std::vector<Problem> Check() {
    const std::optional<bool> result = Level(world_.target);
    if (!result) {
      return problems_;
    }
    // Only the program entry prints a result line, so for the other entry such a line counts as
    // one too many.
    if (run_.entry == Entry::Program) {
      Line(kResultLine + (*result ? "1" : "0"), "result line");
    }
    if (!problems_.empty()) {
      return problems_;
    }
    if (call_ != run_.trace.size()) {
      Fail(Rule::Lines, "calls after the walk ended: " + CallText(run_.trace[call_]));
    } else if (line_ != run_.lines.size()) {
      Fail(Rule::Lines, "lines after the " + std::string(run_.entry == Entry::Program ? "result line" : "walk") +
                            ": \"" + run_.lines[line_] + "\"");
    } else if (!run_.result || *run_.result != (*result ? TRUE : FALSE)) {
      Fail(Rule::Lines, "the walk returned " + (run_.result ? std::to_string(*run_.result) : std::string("nothing")) +
                            " where its last step makes it " + (*result ? "1" : "0"));
    }
    return problems_;
  }

 private:
  // Keeps the first problem only. Once the run and the rules are out of step, later mismatches
  // would mostly be consequences of the first.
  void Fail(Rule rule, std::string what) {
    if (problems_.empty()) {
      problems_.push_back(Problem{rule, std::move(what)});
    }
  }

  // Takes the next call of the trace and requires this operation on this path; the caller judges
  // options, access, name and status. After any earlier problem it returns nullptr, which is why
  // callers may ignore a failed Line: the next Next ends the level. The pointer leads into the
  // run's own trace.
  const Call* Next(Op op, const std::u16string& path, const char* step) {
    if (!problems_.empty()) {
      return nullptr;
    }
    if (call_ == run_.trace.size()) {
      Fail(Rule::Lines, std::string("no call where the walk must make its ") + step + " (" + standin::OpName(op) +
                            " on " + Utf8(path) + ")");
      return nullptr;
    }
    const Call& call = run_.trace[call_++];
    if (call.op != op || call.path != path) {
      Fail(Rule::Lines, std::string("expected the ") + step + " (" + standin::OpName(op) + " on " + Utf8(path) +
                            "), got " + CallText(call));
      return nullptr;
    }
    return &call;
  }

  bool Line(const std::string& expected, const char* step) {
    if (!problems_.empty()) {
      return false;
    }
    if (line_ == run_.lines.size()) {
      Fail(Rule::Lines, std::string("missing line after ") + step + ": \"" + expected + "\"");
      return false;
    }
    const std::string& line = run_.lines[line_++];
    if (line != expected) {
      Fail(Rule::Lines, std::string("line ") + std::to_string(line_) + " after " + step + ": \"" + line +
                            "\", the rules give \"" + expected + "\"");
      return false;
    }
    return true;
  }

  // Open as a link for querying, ask for the link value, close: any answer
  // but "none" or "gone" makes a link. Where that open fails, an ordinary
  // open for querying (closed at once) that works, or finds nothing where
  // the first open found a key, makes one too. Nullopt once the run has
  // left the rules.
  std::optional<bool> LinkCheck(const std::u16string& path) {
    // The check takes two or three calls: open, query and close when the open as a link works; two
    // opens and a close when only the second works; two opens when both fail. The answer is true
    // for a link or for a key that cannot be told from one.
    const Call* check = Next(Op::OpenKey, path, "link check's open");
    if (check == nullptr) {
      return std::nullopt;
    }
    if (check->options != REG_OPTION_OPEN_LINK || check->access != KEY_QUERY_VALUE) {
      Fail(Rule::Lines, "link check not opened as a link for querying: " + CallText(*check));
      return std::nullopt;
    }
    if (check->status == ERROR_SUCCESS) {
      const Call* query = Next(Op::QueryValue, path, "link check's query");
      if (query == nullptr) {
        return std::nullopt;
      }
      if (query->name != u"SymbolicLinkValue") {
        Fail(Rule::Lines, "link check asks for the value " + Utf8(query->name));
        return std::nullopt;
      }
      // The close must follow whatever the query answered. Its status is not looked at, since it
      // has no bearing on whether the key is a link.
      if (Next(Op::CloseKey, path, "link check's close") == nullptr) {
        return std::nullopt;
      }
      // A refused query or ERROR_MORE_DATA thus counts as a link, and the level leaves the key
      // alone.
      return query->status != ERROR_FILE_NOT_FOUND && query->status != ERROR_KEY_DELETED;
    }
    const Call* open = Next(Op::OpenKey, path, "link check's ordinary open");
    if (open == nullptr) {
      return std::nullopt;
    }
    if (!IsSecondCheckOpen(*open)) {
      Fail(Rule::Lines, "link check's second open is not an ordinary one for querying: " + CallText(*open));
      return std::nullopt;
    }
    if (open->status == ERROR_SUCCESS) {
      if (Next(Op::CloseKey, path, "link check's second close") == nullptr) {
        return std::nullopt;
      }
      return true;
    }
    // Access denied and then not found gives true: something is there, but it leads nowhere. Not
    // found twice gives false, and so does access denied twice, and in both cases the level goes
    // on to its first delete.
    return open->status == ERROR_FILE_NOT_FOUND && check->status != ERROR_FILE_NOT_FOUND;
  }

  // One level; nullopt once the run has left the rules.
  std::optional<bool> Level(const std::u16string& path) {
    // The link check. A key it takes for a link, or cannot tell from one,
    // prints nothing and is not deleted.
    const std::optional<bool> link = LinkCheck(path);
    if (!link) {
      return std::nullopt;
    }
    if (*link) {
      return false;
    }

    const Call* first = Next(Op::DeleteKey, path, "first delete");
    if (first == nullptr) {
      return std::nullopt;
    }
    if (first->status == ERROR_SUCCESS) {
      // A key that can be deleted at once ends its level here, with one line and with no open for
      // reading, enumeration or second delete.
      return Line(walktest::kFirstDeleted, "a first delete that worked") ? std::optional<bool>(true) : std::nullopt;
    }
    // The results of these two lines are not tested. A mismatch is recorded by Fail, and the next
    // call to Next then returns nullptr and ends the level.
    Line(walktest::FirstRefused(first->status), "a refused first delete");
    Line(walktest::kTrying, "the refusal line");

    const Call* open = Next(Op::OpenKey, path, "open");
    if (open == nullptr) {
      return std::nullopt;
    }
    if (open->options != 0 || open->access != KEY_READ) {
      Fail(Rule::Lines, "level's key not opened for reading: " + CallText(*open));
      return std::nullopt;
    }
    // A key that is gone by now counts as deleted, so the parent goes on with its next child. No
    // handle was opened, so no close and no final delete are expected.
    if (open->status == ERROR_FILE_NOT_FOUND) {
      return Line(walktest::kNotFound, "an open that found nothing") ? std::optional<bool>(true) : std::nullopt;
    }
    // Any other failed open ends the level with FALSE, and the keys below it are not touched.
    if (open->status != ERROR_SUCCESS) {
      return Line(walktest::OpenError(open->status), "a failed open") ? std::optional<bool>(false) : std::nullopt;
    }
    Line(walktest::kOpened, "an open that worked");

    // The separator goes in only where it fits with its terminator; each
    // name only where it fits behind it with its own.
    const bool endsSeparated = !path.empty() && path.back() == kSeparator;
    // A path of 20 characters needs 22: itself, the separator and the terminating null. Where that
    // does not fit, the level still makes its first enumeration but enters no child.
    const bool separated = endsSeparated || path.size() + 2 <= kBufferCch;
    // The position at which a child's name starts. For a path of 20 characters without a closing
    // separator that is 21, and a name of 5 characters then needs 21 + 5 + 1 = 27 characters of
    // the buffer.
    const std::size_t tail = endsSeparated ? path.size() : path.size() + 1;
    bool childRefused = false;

    const Call* listed = Next(Op::EnumKey, path, "first enumeration");
    if (listed == nullptr) {
      return std::nullopt;
    }
    // The index must stay 0 throughout. Deleting a child moves the next one to the front, so an
    // index that advanced would skip keys.
    if (listed->index != 0) {
      Fail(Rule::Lines, "enumeration not at index 0: " + CallText(*listed));
      return std::nullopt;
    }
    // A failed first enumeration does not end the level: the handle must still be closed and the
    // final delete tried, as after a normal loop.
    if (listed->status != ERROR_SUCCESS) {
      Line(walktest::kEnumFailed, "a failed first enumeration");
    } else {
      Line(walktest::kEnumOk, "a first enumeration that worked");
      std::u16string name = listed->name;
      for (;;) {
        if (!separated || !Usable(name) || tail + name.size() + 1 > kBufferCch) {
          break;  // a cut path, or one naming another key: no call on it
        }
        std::u16string child = path;
        if (!endsSeparated) {
          child += kSeparator;
        }
        child += name;
        // The child's whole level, with its calls and lines, must lie between two enumerations of
        // this one. Both cursors are shared, so on return they stand just behind the child's last
        // step.
        const std::optional<bool> childResult = Level(child);
        if (!childResult) {
          return std::nullopt;
        }
        if (!*childResult) {
          // The loop must stop here, because a refused child would be listed at index 0 again.
          // Children listed after it are not tried in this run.
          childRefused = true;
          break;
        }
        listed = Next(Op::EnumKey, path, "next enumeration");
        if (listed == nullptr) {
          return std::nullopt;
        }
        if (listed->index != 0) {
          Fail(Rule::Lines, "enumeration not at index 0: " + CallText(*listed));
          return std::nullopt;
        }
        // Any failure ends the loop; so does the same name listed again
        // after a child said it was gone.
        if (listed->status != ERROR_SUCCESS || listed->name == name) {
          // A child whose open was answered with not found returns true and yet may still be
          // listed. Entering it again on the same answer would go round without end.
          break;
        }
        name = listed->name;
      }
    }

    const Call* close = Next(Op::CloseKey, path, "close");
    if (close == nullptr) {
      return std::nullopt;
    }
    // A refused close changes only the printed line; the final delete is expected either way.
    // CheckState allows for the handle it leaves open.
    Line(close->status == ERROR_SUCCESS ? walktest::kClosed : walktest::kCloseFailed, "the close");
    const Call* last = Next(Op::DeleteKey, path, "final delete");
    if (last == nullptr) {
      return std::nullopt;
    }
    // Not found at the final delete: gone meanwhile, which counts as deleted.
    const bool deleted = last->status == ERROR_SUCCESS || last->status == ERROR_FILE_NOT_FOUND;
    // This line's result is tested, unlike those before it, because no call follows in this level
    // that would notice the failure.
    if (!Line(deleted ? walktest::kFinalOk : walktest::kFinalFailed, "the final delete")) {
      return std::nullopt;
    }
    // With nobody else at work, a refused child is still there, so its
    // parent cannot be deleted: the FALSE climbs.
    if (childRefused && last->status == ERROR_SUCCESS && !world_.concurrent) {
      // Only a delete that reports success contradicts the refused child. Not found passes, as the
      // key may be reported gone without this delete having removed it.
      Fail(Rule::Lines, "level " + Utf8(path) + " was deleted although a child of it was refused");
      return std::nullopt;
    }
    return deleted;
  }

  const World& world_;
  const WalkRun& run_;
  // Both cursors only move forward, one step per Next or Line, and the levels of the recursion
  // share them.
  std::size_t call_ = 0;
  std::size_t line_ = 0;
  std::vector<Problem> problems_;
};

void Append(std::vector<Problem>& to, std::vector<Problem> more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

std::optional<BOOL> ResultFromLastLine(const std::vector<std::string>& lines) {
  // A line shorter than the prefix simply compares unequal, so no length test is needed before the
  // substr below.
  if (lines.empty() || lines.back().compare(0, kResultLine.size(), kResultLine) != 0) {
    return std::nullopt;
  }
  const std::string number = lines.back().substr(kResultLine.size());
  if (number == "0") {
    return FALSE;
  }
  if (number == "1") {
    return TRUE;
  }
  // Anything but a single 0 or 1 after the prefix gives no result, which CheckState reports under
  // Rule::Truth.
  return std::nullopt;
}

// The program's job as wmain runs it, without the entry's one-time set-up
// of standard output, which may not be redone on a stream in use.
void RunProgram(WalkRun& run) {
  // The capture is taken only after the program's job has returned, and the result is then read
  // from its text. This entry leaves bufferRestored and guardIntact as they were initialized.
  run.exitCode = DeleteTargetAndReport();
  run.lines = walktest::SplitLines(standin::TakeCapture());
  run.result = ResultFromLastLine(run.lines);
}

// The result comes straight from the call here, not from the printed text, and the exit code keeps
// its initial value.
void RunWorker(const World& world, WalkRun& run) {
  const walktest::GuardedRun guarded = walktest::WalkOnGuardedBuffer(world.target);
  run.result = guarded.result;
  run.lines = walktest::SplitLines(standin::TakeCapture());
  run.bufferRestored = guarded.restored;
  run.guardIntact = guarded.guardIntact;
}

// A parent-to-children view of a ListTree listing, in enumeration order.
struct Shape {
  std::unordered_map<std::u16string, std::vector<std::u16string>> children;

  Shape(const std::u16string& target, const std::vector<std::u16string>& tree) {
    // The target gets an entry even when nothing lies below it, and so does each listed key in the
    // loop. ModelWalk relies on this, since it looks keys up with at(), which throws on a missing
    // one.
    children[target];
    for (const auto& path : tree) {
      const std::size_t cut = path.rfind(kSeparator);
      // Files a\b\c under a\b. Children keep the order of the listing, which matters because
      // ModelWalk stops at the first one it cannot delete.
      children[path.substr(0, cut)].push_back(path);
      children[path];
    }
  }
};

// The walk's rules on a tree nobody disturbs: fills `gone` with what it
// deletes, returns whether it deletes `path`.
bool ModelWalk(const World& world, const Shape& shape, const std::u16string& path,
               std::unordered_set<std::u16string>& gone) {
  // A key that merely carries the value the link check asks for is taken for a link by the walk,
  // so it stays just as a real link does.
  if (IsLink(world, path) || Contains(world.linkValued, path)) {
    return false;
  }
  const auto& kids = shape.children.at(path);
  // Its delete needs no reading; entering it does.
  if (Contains(world.unreadable, path) && !kids.empty()) {
    // With children the first delete is refused and so is the open for reading, so the key stays
    // along with everything below it.
    return false;
  }
  // The same fit as in Recognizer's Level: the path, a separator and a null. The two must agree,
  // or a correct run would be reported as leaving the wrong keys.
  const bool separated = path.size() + 2 <= kBufferCch;
  // Counts the children still in place. If the second of three is refused, the loop stops with
  // left at 2: the key stays, the third child is not tried, and the first is already in gone.
  std::size_t left = kids.size();
  for (const auto& kid : kids) {
    const std::u16string name = kid.substr(path.size() + 1);
    if (!separated || !Usable(name) || path.size() + 1 + name.size() + 1 > kBufferCch ||
        !ModelWalk(world, shape, kid, gone)) {
      break;
    }
    --left;
  }
  if (left != 0) {
    return false;
  }
  // Added only after all the children, so gone can hold keys below one that stays but not a key
  // with a child left under it.
  gone.insert(path);
  return true;
}

}  // namespace

const char* RuleName(Rule rule) {
  switch (rule) {
    case Rule::Terminates:
      return "terminates";
    case Rule::Exit:
      return "exit code";
    case Rule::Lines:
      return "lines";
    case Rule::Truth:
      return "truth";
    case Rule::Outside:
      return "outside";
    case Rule::PostOrder:
      return "post-order";
    case Rule::Naming:
      return "naming";
    case Rule::Handles:
      return "handles";
    case Rule::Buffer:
      return "buffer";
    case Rule::SecondRun:
      return "second run";
  }
  // Reached by a value with no case above, so that Describe still has text to print.
  return "?";
}

std::string Describe(const std::vector<Problem>& problems) {
  std::string text;
  for (const auto& problem : problems) {
    text += std::string("[") + RuleName(problem.rule) + "] " + problem.what + "\n";
  }
  return text;
}

const char* EntryName(Entry entry) { return entry == Entry::Program ? "program" : "DeleteKeyAndSubkeys"; }

// With 10 keys listed the budget is 12 * 11 + 64 = 196 calls, and an empty listing still gets 76.
// A level's own eight are three for the link check, the first delete, the open, the enumeration
// that ends the loop, the close and the final delete.
std::uint64_t BudgetFor(std::size_t keys) {
  // A level makes at most eight calls of its own and one enumeration per
  // child: nine per key; the rest is slack for keys added meanwhile.
  return 12 * (static_cast<std::uint64_t>(keys) + 1) + 64;
}

// Records everything the checks need into one WalkRun. The handle count and both listings are
// taken before tracing starts and the trace is cleared, so the trace holds the walk's calls and
// not the set-up's.
WalkRun Execute(const World& world, Entry entry, std::uint64_t budget, const standin::CallHook& before,
                const standin::CallHook& after) {
  WalkRun run;
  run.entry = entry;
  run.handlesBefore = standin::OpenHandleCount();
  run.treeBefore = standin::ListTree(HKEY_CURRENT_USER, world.target);
  run.outsideBefore = OutsideKeys(world);
  standin::SetTracing(true);
  standin::ClearTrace();
  standin::StartCapture();

  // The budget ends a walk that would not end by itself: BudgetExceeded is thrown through it and
  // caught below.
  walktest::SetCallBudget(budget, before);
  standin::SetAfterHook(after);
  try {
    if (entry == Entry::Program) {
      RunProgram(run);
    } else {
      RunWorker(world, run);
    }
    run.finished = true;
  } catch (const walktest::BudgetExceeded&) {
    run.finished = false;
  }
  // The hooks come off whether the walk ended or ran out of calls, so that they do not act on the
  // listings and runs that follow.
  standin::SetBeforeHook(nullptr);
  standin::SetAfterHook(nullptr);
  run.trace = standin::Trace();
  run.handlesAfter = standin::OpenHandleCount();
  return run;
}

std::vector<Problem> CheckLines(const World& world, const WalkRun& run) { return Recognizer(world, run).Check(); }

std::vector<Problem> CheckCalls(const World& world, const WalkRun& run) {
  std::vector<Problem> problems;
  // The paths the walk may name so far. It starts with the target and grows with each successful
  // enumeration, so a call on a child is in order only after that child was listed.
  std::unordered_set<std::u16string> named = {world.target};
  for (const auto& call : run.trace) {
    if (call.root != HKEY_CURRENT_USER || !InTree(world, call.path)) {
      problems.push_back({Rule::Naming, "a call outside the target's tree: " + CallText(call)});
    }
    // Past its own check, a call on a link works on what the link points at.
    if (ThroughLink(world, call.path) && !(IsLinkCheckCall(call) && IsLink(world, call.path))) {
      // On the link's own path the calls of the link check are allowed; on a path below the link
      // no call is.
      problems.push_back({Rule::Outside, "a call through a link, on its target: " + CallText(call)});
    }
    if (named.count(call.path) == 0) {
      problems.push_back({Rule::Naming, "names neither the target nor a listed key: " + CallText(call)});
    }
    // An unusable name is left out, so a call that names such a key is reported as naming an
    // unlisted one.
    if (call.op == Op::EnumKey && call.status == ERROR_SUCCESS && Usable(call.name)) {
      named.insert(call.path + u"\\" + call.name);
    }
  }

  // Post-order: no key is deleted below one deleted earlier; and, with
  // nobody else at work, a key goes only after all its children did.
  std::unordered_set<std::u16string> deleted;
  // Built from the tree as it was before the run, so keys added during the walk are not in it.
  const Shape shape(world.target, run.treeBefore);
  for (const auto& call : run.trace) {
    if (call.op != Op::DeleteKey || call.status != ERROR_SUCCESS) {
      continue;
    }
    // Goes up through the ancestors: for a\b\c it looks for a\b and then a among the deleted keys.
    // The test for cut > 0 keeps cut - 1 from wrapping around.
    for (std::size_t cut = call.path.rfind(kSeparator); cut != std::u16string::npos && cut > 0;
         cut = call.path.rfind(kSeparator, cut - 1)) {
      if (deleted.count(call.path.substr(0, cut)) != 0) {
        problems.push_back({Rule::PostOrder, CallText(call) + " deletes a key below one deleted before it"});
        break;
      }
    }
    // With others at work a child may vanish without a delete in this trace, so the order is held
    // against the old tree only when the walk is alone.
    if (!world.concurrent) {
      const auto kids = shape.children.find(call.path);
      if (kids != shape.children.end()) {
        for (const auto& kid : kids->second) {
          if (deleted.count(kid) == 0) {
            problems.push_back({Rule::PostOrder, CallText(call) + " before " + Utf8(kid) + " below it was deleted"});
          }
        }
      }
    }
    // Recorded after both tests, which ask only about deletes made before this one.
    deleted.insert(call.path);
  }
  return problems;
}

// Compares the run with the registry as it stands now, so nothing may change the registry between
// Execute and this.
std::vector<Problem> CheckState(const World& world, const WalkRun& run) {
  std::vector<Problem> problems;
  if (run.exitCode != 0) {
    problems.push_back({Rule::Exit, "exit code " + std::to_string(run.exitCode)});
  }

  const bool exists = standin::KeyExists(HKEY_CURRENT_USER, world.target);
  // The walk knows of its target what the open tells it: a platform that
  // says it is absent is believed, and one that refuses an open of an absent
  // key leaves the walk unable to tell (a refused check, then nothing found,
  // is what a link to nowhere whose own security refuses the check shows).
  bool toldAbsent = false;
  bool openRefused = false;
  for (const auto& call : run.trace) {
    if (call.injected && call.op == Op::OpenKey && call.path == world.target) {
      // Only the ordinary opens count here: not found from the open as a link does not settle the
      // matter, because the walk then tries a second open.
      toldAbsent = toldAbsent || (call.options == 0 && call.status == ERROR_FILE_NOT_FOUND);
      openRefused = openRefused || call.status != ERROR_FILE_NOT_FOUND;
    }
  }
  // The same belief at the final delete: the last delete naming the target.
  const auto lastDelete = std::find_if(run.trace.rbegin(), run.trace.rend(), [&](const Call& call) {
    return call.op == Op::DeleteKey && call.path == world.target;
  });
  // The walk counts not found at a delete as deleted, so an injected one makes TRUE the right
  // answer even with the target in place.
  if (lastDelete != run.trace.rend() && lastDelete->injected && lastDelete->status == ERROR_FILE_NOT_FOUND) {
    toldAbsent = true;
  }
  // TRUE must mean gone and FALSE still there, with two exceptions. TRUE passes for an existing
  // target the walk was told is absent, and FALSE passes for an absent target whose open was
  // refused.
  if (!run.result) {
    problems.push_back({Rule::Truth, "no result"});
  } else if (*run.result != (exists ? FALSE : TRUE) && !(toldAbsent && *run.result == TRUE) &&
             !(openRefused && *run.result == FALSE)) {
    problems.push_back({Rule::Truth, "result " + std::to_string(*run.result) + " but the target is " +
                                         (exists ? "still there" : "gone")});
  }

  const auto outside = OutsideKeys(world);
  if (outside != run.outsideBefore) {
    std::string what = "keys outside the target's tree changed:";
    // Missing keys are shown with a minus and new ones with a plus.
    for (const auto& key : run.outsideBefore) {
      if (std::find(outside.begin(), outside.end(), key) == outside.end()) {
        what += " -" + Utf8(key);
      }
    }
    for (const auto& key : outside) {
      if (std::find(run.outsideBefore.begin(), run.outsideBefore.end(), key) == run.outsideBefore.end()) {
        what += " +" + Utf8(key);
      }
    }
    problems.push_back({Rule::Outside, what});
  }

  // A refused close leaves its handle open; nothing else may.
  const auto refusedCloses =
      static_cast<std::size_t>(std::count_if(run.trace.begin(), run.trace.end(), [](const Call& call) {
        return call.op == Op::CloseKey && call.injected && call.status != ERROR_SUCCESS;
      }));
  // With 4 handles open before the run and one close refused by a fault, exactly 5 must be open
  // after it; both more and fewer are reported.
  if (run.handlesAfter != run.handlesBefore + refusedCloses) {
    problems.push_back({Rule::Handles, std::to_string(run.handlesAfter) + " handles open after the run, " +
                                           std::to_string(run.handlesBefore) + " before, " +
                                           std::to_string(refusedCloses) + " closes refused"});
  }

  if (!run.bufferRestored) {
    problems.push_back({Rule::Buffer, "the path buffer does not hold the original path"});
  }
  if (!run.guardIntact) {
    problems.push_back({Rule::Buffer, "written past the path buffer"});
  }
  return problems;
}

// A run that was cut off is judged for that alone. Its trace stops in mid-level, and the other
// checks would report steps that it had no calls left to make.
std::vector<Problem> Check(const World& world, const WalkRun& run) {
  if (!run.finished) {
    return {{Rule::Terminates, "no end within " + std::to_string(run.trace.size()) + " calls"}};
  }
  std::vector<Problem> problems = CheckLines(world, run);
  Append(problems, CheckCalls(world, run));
  Append(problems, CheckState(world, run));
  return problems;
}

std::vector<std::u16string> FaultFreeLeftovers(const World& world, bool targetExists,
                                               const std::vector<std::u16string>& tree) {
  if (!targetExists) {
    return {};
  }
  const Shape shape(world.target, tree);
  std::unordered_set<std::u16string> gone;
  // Only the filled set matters here; whether the target itself goes is asked separately in
  // CheckSecondRun.
  ModelWalk(world, shape, world.target, gone);
  std::vector<std::u16string> left;
  // Keeps the order of the listing, so the result can be compared directly with a later ListTree.
  std::copy_if(tree.begin(), tree.end(), std::back_inserter(left),
               [&](const std::u16string& key) { return gone.count(key) == 0; });
  return left;
}

std::vector<Problem> CheckSecondRun(const World& world, Entry entry) {
  // The faults must go first, or they would also act on the fault-free walk that is compared with
  // the prediction below.
  standin::ClearFaults();
  const std::vector<std::u16string> tree = standin::ListTree(HKEY_CURRENT_USER, world.target);
  const bool existed = standin::KeyExists(HKEY_CURRENT_USER, world.target);
  // Worked out from the listing taken before the walk, which is about to change the registry.
  const std::vector<std::u16string> expected = FaultFreeLeftovers(world, existed, tree);

  const WalkRun run = Execute(world, entry, BudgetFor(tree.size()));
  std::vector<Problem> problems = Check(world, run);
  for (auto& problem : problems) {
    problem.what = "second run: " + problem.what;
  }
  const auto left = standin::ListTree(HKEY_CURRENT_USER, world.target);
  if (left != expected) {
    std::string what = "a fault-free run left " + std::to_string(left.size()) + " keys where " +
                       std::to_string(expected.size()) + " cannot be reached:";
    for (std::size_t i = 0; i < left.size() && i < 4; ++i) {
      what += " " + Utf8(left[i]);
    }
    problems.push_back({Rule::SecondRun, what});
  }
  const bool exists = standin::KeyExists(HKEY_CURRENT_USER, world.target);
  std::unordered_set<std::u16string> gone;
  // Models the walk again, this time for its return value. A target that was absent must stay
  // absent, and the model is then not run at all.
  const bool mustRemain = existed && !ModelWalk(world, Shape(world.target, tree), world.target, gone);
  if (exists != mustRemain) {
    problems.push_back({Rule::SecondRun, std::string("a fault-free run left the target ") +
                                             (exists ? "in place" : "gone") + " where the rules say otherwise"});
  }
  return problems;
}

// Tells whether some link's check was answered so that the walk could not see the link. RunCase
// uses it to decide whether following a link was the walk's mistake.
bool LinkCheckBlinded(const World& world, const WalkRun& run) {
  const auto& trace = run.trace;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const Call& call = trace[i];
    if (!IsLink(world, call.path)) {
      continue;
    }
    // The second open comes directly after the first in the trace, so looking one call ahead is
    // enough. The bounds test stands before the look ahead because a trace may end on the first
    // open.
    const bool bothOpensFailed = call.op == Op::OpenKey && call.options == REG_OPTION_OPEN_LINK &&
                                 call.status != ERROR_SUCCESS && i + 1 < trace.size() &&
                                 IsSecondCheckOpen(trace[i + 1]) && trace[i + 1].path == call.path &&
                                 trace[i + 1].status != ERROR_SUCCESS;
    // Both statuses make the link check answer that there is no link. Only an injected one counts
    // as blinding it.
    const bool believedNoValue = call.op == Op::QueryValue && call.injected &&
                                 (call.status == ERROR_FILE_NOT_FOUND || call.status == ERROR_KEY_DELETED);
    if (bothOpensFailed || believedNoValue) {
      return true;
    }
  }
  return false;
}

// The same condition as the link rule in CheckCalls, so it is true exactly when that rule reports
// a problem.
bool FollowedALink(const World& world, const WalkRun& run) {
  return std::any_of(run.trace.begin(), run.trace.end(), [&](const Call& call) {
    return ThroughLink(world, call.path) && !(IsLinkCheckCall(call) && IsLink(world, call.path));
  });
}

// Removes the problems of one rule, keeps the others in order and returns how many went.
std::size_t Drop(std::vector<Problem>& problems, Rule rule) {
  const auto before = problems.size();
  problems.erase(std::remove_if(problems.begin(), problems.end(), [&](const Problem& p) { return p.rule == rule; }),
                 problems.end());
  return before - problems.size();
}

bool Build(const TreeSpec& spec, World& world) {
  standin::Reset();
  world = World{};
  world.target = walktest::kTarget;
  // These keys lie outside the target, and OutsideKeys watches them: a walk that strays or follows
  // a link shows up as a change among them.
  std::vector<std::u16string> outside = walktest::kSentinels;
  outside.insert(outside.end(), {kOutsideTree + u"\\x", kOutsideTree + u"\\y\\z", kOutsideLeaf});
  for (const auto& path : outside) {
    if (!standin::CreateKey(HKEY_CURRENT_USER, path)) {
      return false;
    }
  }
  for (const auto& path : spec.keys) {
    if (!standin::CreateKey(HKEY_CURRENT_USER, path)) {
      return false;
    }
  }
  for (const auto& link : spec.links) {
    if (!standin::CreateLink(HKEY_CURRENT_USER, link.path, HKEY_CURRENT_USER, link.to, link.valueType) ||
        (link.refusesCheck && !standin::DenyAccess(HKEY_CURRENT_USER, link.path, KEY_QUERY_VALUE))) {
      return false;
    }
    // The World records only what was really created, since the checks and ModelWalk take its
    // lists as the truth about the tree.
    world.links.push_back(link.path);
  }
  for (const auto& path : spec.linkValued) {
    if (!standin::SetValue(HKEY_CURRENT_USER, path, u"SymbolicLinkValue", REG_SZ)) {
      return false;
    }
    world.linkValued.push_back(path);
  }
  for (const auto& path : spec.unreadable) {
    if (!standin::DenyAccess(HKEY_CURRENT_USER, path, KEY_QUERY_VALUE)) {
      return false;
    }
    // Recorded so that ModelWalk expects such a key to stay when it has children and to go when it
    // has none.
    world.unreadable.push_back(path);
  }
  return true;
}

CaseResult RunCase(const TreeSpec& spec, const std::vector<standin::Fault>& faults, Entry entry) {
  CaseResult out;
  World world;
  if (!Build(spec, world)) {
    out.problems.push_back({Rule::Lines, "the stand-in refused to build the tree"});
    return out;
  }
  for (const auto& fault : faults) {
    standin::AddFault(fault);
  }
  // The budget is counted from the tree as built, before the walk removes anything from it.
  out.run = Execute(world, entry, BudgetFor(standin::ListTree(HKEY_CURRENT_USER, world.target).size()));
  out.problems = Check(world, out.run);
  // Stored in the result even when the problems that come with it are dropped below, so a caller
  // can still tell.
  out.followedLink = FollowedALink(world, out.run);
  // Only a check that could not see the link may let the walk through it.
  if (out.followedLink && LinkCheckBlinded(world, out.run)) {
    // Through the link it deletes what the link points at, and takes the
    // link's own delete for its key's: outside keys and the result go.
    Drop(out.problems, Rule::Outside);
    Drop(out.problems, Rule::Truth);
  }
  if (out.run.finished) {
    // Runs after the drop, so problems of the second run stay whatever the first was excused for.
    // An unfinished walk gets no second run.
    Append(out.problems, CheckSecondRun(world, entry));
  }
  return out;
}

void FailureLog::Add(const std::string& what, const std::vector<Problem>& problems) {
  constexpr std::size_t kShown = 8;
  if (problems.empty()) {
    return;
  }
  // Counts each failing case but reports only the first eight. With 11 failing cases eight are
  // shown here, and the destructor adds that 3 more are not.
  if (++failures_ <= kShown) {
    ADD_FAILURE() << what << "\n" << Describe(problems);
  }
}

FailureLog::~FailureLog() {
  // Must equal the limit in Add, or the number of cases not shown would be wrong.
  constexpr std::size_t kShown = 8;
  if (failures_ > kShown) {
    ADD_FAILURE() << failures_ - kShown << " more failing cases not shown";
  }
}

// ERROR_NO_MORE_ITEMS is the status that normally ends an enumeration, so injecting it makes a key
// with children look empty to the walk.
std::vector<LONG> StatusesOf(standin::Op op) {
  switch (op) {
    case standin::Op::DeleteKey:
    case standin::Op::OpenKey:
      return {ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND};
    case standin::Op::EnumKey:
      return {ERROR_NO_MORE_ITEMS, ERROR_MORE_DATA, ERROR_KEY_DELETED, ERROR_ACCESS_DENIED};
    case standin::Op::CloseKey:
      return {ERROR_INVALID_HANDLE};
    case standin::Op::QueryValue:
      return {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_KEY_DELETED};
  }
  return {};
}

// An unset operation is written as any call and an unset path is left out. A fault with neither,
// from call 3 on and with status 5, reads: any call from call 3 returns 5.
std::string FaultText(const standin::Fault& fault) {
  std::string text = fault.op ? standin::OpName(*fault.op) : "any call";
  if (fault.path) {
    text += " on " + Utf8(*fault.path);
  }
  text += std::string(fault.once ? " once at call " : " from call ") + std::to_string(fault.fromCall) + " returns " +
          std::to_string(fault.status);
  return text;
}

// Keeps letters and digits only, as GoogleTest wants for the names of parameterized tests: a link,
// twice becomes alinktwice. Descriptions that differ only in spaces or punctuation end up with the
// same name.
std::string TestName(const char* description) {
  std::string name;
  for (const char* p = description; *p != '\0'; ++p) {
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    if (std::isalnum(static_cast<unsigned char>(*p)) != 0) {
      name += *p;
    }
  }
  return name;
}

}  // namespace faulttest
