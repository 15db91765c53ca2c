// Reads a run's trace and lines as the walk's levels, one step at a time,
// and stops at the first step that is not what the rules allow there.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "tests/faults/report.h"
#include "tests/faults/rules.h"
#include "tests/support/console.h"
#include "tests/support/standin_walk.h"
#include "tests/support/walk_rules.h"

namespace faulttest {
namespace {

using standin::Call;
using standin::Op;
using support::Utf8;

// How a level, or its link check, ended as the trace tells it.
enum class LevelEnd { Deleted, NotDeleted, LeftTheRules };
enum class CheckEnd { Link, NotLink, LeftTheRules };

class Recognizer {
 public:
  Recognizer(const World& world, const WalkRun& run) : world_(world), run_(run) {}

  std::vector<Problem> Check() {
    const LevelEnd end = Level(world_.target);
    if (end == LevelEnd::LeftTheRules) {
      return problems_;
    }
    const bool deleted = end == LevelEnd::Deleted;
    if (run_.entry == Entry::Program) {
      Line(support::ResultLine(deleted ? 1 : 0), "result line");
    }
    if (!problems_.empty()) {
      return problems_;
    }
    if (call_ != run_.trace.size()) {
      Fail("calls after the walk ended: " + CallText(run_.trace[call_]));
    } else if (line_ != run_.lines.size()) {
      Fail("lines after the " + std::string(run_.entry == Entry::Program ? "result line" : "walk") + ": \"" +
           run_.lines[line_] + "\"");
    } else if (!run_.result || *run_.result != (deleted ? TRUE : FALSE)) {
      Fail("the walk returned " + (run_.result ? std::to_string(*run_.result) : std::string("nothing")) +
           " where its last step makes it " + (deleted ? "1" : "0"));
    }
    return problems_;
  }

 private:
  // Every problem found here breaks the line-order rule; the first one ends
  // the reading.
  void Fail(std::string what) {
    if (problems_.empty()) {
      problems_.push_back(Problem{Rule::Lines, std::move(what)});
    }
  }

  const Call* Next(Op op, const std::u16string& path, const char* step) {
    if (!problems_.empty()) {
      return nullptr;
    }
    if (call_ == run_.trace.size()) {
      Fail(std::string("no call where the walk must make its ") + step + " (" + standin::OpName(op) + " on " +
           Utf8(path) + ")");
      return nullptr;
    }
    const Call& call = run_.trace[call_++];
    if (call.op != op || call.path != path) {
      Fail(std::string("expected the ") + step + " (" + standin::OpName(op) + " on " + Utf8(path) + "), got " +
           CallText(call));
      return nullptr;
    }
    return &call;
  }

  // The next enumeration of the level at `path`, always at index 0.
  const Call* NextListing(const std::u16string& path, const char* step) {
    const Call* listed = Next(Op::EnumKey, path, step);
    if (listed != nullptr && listed->index != 0) {
      Fail("enumeration not at index 0: " + CallText(*listed));
      return nullptr;
    }
    return listed;
  }

  bool Line(const std::string& expected, const char* step) {
    if (!problems_.empty()) {
      return false;
    }
    if (line_ == run_.lines.size()) {
      Fail(std::string("missing line after ") + step + ": \"" + expected + "\"");
      return false;
    }
    const std::string& line = run_.lines[line_++];
    if (line != expected) {
      Fail(std::string("line ") + std::to_string(line_) + " after " + step + ": \"" + line + "\", the rules give \"" +
           expected + "\"");
      return false;
    }
    return true;
  }

  // A last line that ends the level the way `end` says, or a level that has
  // left the rules.
  LevelEnd EndsWith(const std::string& line, const char* step, LevelEnd end) {
    return Line(line, step) ? end : LevelEnd::LeftTheRules;
  }

  // Open as a link for querying, ask for the link value, close. Where that
  // open fails, an ordinary open for querying, closed at once if it works.
  CheckEnd LinkCheck(const std::u16string& path) {
    const Call* check = Next(Op::OpenKey, path, "link check's open");
    if (check == nullptr) {
      return CheckEnd::LeftTheRules;
    }
    if (check->options != REG_OPTION_OPEN_LINK || check->access != KEY_QUERY_VALUE) {
      Fail("link check not opened as a link for querying: " + CallText(*check));
      return CheckEnd::LeftTheRules;
    }
    if (check->status == ERROR_SUCCESS) {
      const Call* query = Next(Op::QueryValue, path, "link check's query");
      if (query == nullptr) {
        return CheckEnd::LeftTheRules;
      }
      if (query->name != u"SymbolicLinkValue") {
        Fail("link check asks for the value " + Utf8(query->name));
        return CheckEnd::LeftTheRules;
      }
      if (Next(Op::CloseKey, path, "link check's close") == nullptr) {
        return CheckEnd::LeftTheRules;
      }
      return support::LinkByItsValue(query->status) ? CheckEnd::Link : CheckEnd::NotLink;
    }
    const Call* open = Next(Op::OpenKey, path, "link check's ordinary open");
    if (open == nullptr) {
      return CheckEnd::LeftTheRules;
    }
    if (!IsSecondCheckOpen(*open)) {
      Fail("link check's second open is not an ordinary one for querying: " + CallText(*open));
      return CheckEnd::LeftTheRules;
    }
    if (open->status == ERROR_SUCCESS && Next(Op::CloseKey, path, "link check's second close") == nullptr) {
      return CheckEnd::LeftTheRules;
    }
    return support::LinkByItsPath(check->status, open->status) ? CheckEnd::Link : CheckEnd::NotLink;
  }

  LevelEnd Level(const std::u16string& path) {
    // A key the check takes for a link, or cannot tell from one, prints
    // nothing and is not deleted.
    switch (LinkCheck(path)) {
      case CheckEnd::LeftTheRules:
        return LevelEnd::LeftTheRules;
      case CheckEnd::Link:
        return LevelEnd::NotDeleted;
      case CheckEnd::NotLink:
        break;
    }

    const Call* first = Next(Op::DeleteKey, path, "first delete");
    if (first == nullptr) {
      return LevelEnd::LeftTheRules;
    }
    if (first->status == ERROR_SUCCESS) {
      return EndsWith(support::kFirstDeleted, "a first delete that worked", LevelEnd::Deleted);
    }
    Line(support::FirstRefused(first->status), "a refused first delete");
    Line(support::kTrying, "the refusal line");

    const Call* open = Next(Op::OpenKey, path, "open");
    if (open == nullptr) {
      return LevelEnd::LeftTheRules;
    }
    if (open->options != 0 || open->access != KEY_READ) {
      Fail("level's key not opened for reading: " + CallText(*open));
      return LevelEnd::LeftTheRules;
    }
    if (open->status == ERROR_FILE_NOT_FOUND) {
      return EndsWith(support::kNotFound, "an open that found nothing", LevelEnd::Deleted);
    }
    if (open->status != ERROR_SUCCESS) {
      return EndsWith(support::OpenError(open->status), "a failed open", LevelEnd::NotDeleted);
    }
    Line(support::kOpened, "an open that worked");

    bool childRefused = false;
    const Call* listed = NextListing(path, "first enumeration");
    if (listed == nullptr) {
      return LevelEnd::LeftTheRules;
    }
    if (listed->status != ERROR_SUCCESS) {
      Line(support::kEnumFailed, "a failed first enumeration");
    } else {
      Line(support::kEnumOk, "a first enumeration that worked");
      std::u16string name = listed->name;
      for (;;) {
        // A cut path, or one naming another key: no call on it.
        const std::optional<std::u16string> child = support::ChildPath(path, name);
        if (!child) {
          break;
        }
        const LevelEnd childEnd = Level(*child);
        if (childEnd == LevelEnd::LeftTheRules) {
          return LevelEnd::LeftTheRules;
        }
        if (childEnd == LevelEnd::NotDeleted) {
          childRefused = true;
          break;
        }
        listed = NextListing(path, "next enumeration");
        if (listed == nullptr) {
          return LevelEnd::LeftTheRules;
        }
        // Any failure ends the loop, and so does the same name listed again.
        if (listed->status != ERROR_SUCCESS || support::ListedAgain(listed->name, name)) {
          break;
        }
        name = listed->name;
      }
    }

    const Call* close = Next(Op::CloseKey, path, "close");
    if (close == nullptr) {
      return LevelEnd::LeftTheRules;
    }
    Line(close->status == ERROR_SUCCESS ? support::kClosed : support::kCloseFailed, "the close");
    const Call* last = Next(Op::DeleteKey, path, "final delete");
    if (last == nullptr) {
      return LevelEnd::LeftTheRules;
    }
    const bool deleted = support::FinalDeleteCounts(last->status);
    if (!Line(deleted ? support::kFinalOk : support::kFinalFailed, "the final delete")) {
      return LevelEnd::LeftTheRules;
    }
    // With nobody else at work, a refused child is still there, so its
    // parent cannot be deleted: the failure climbs.
    if (childRefused && last->status == ERROR_SUCCESS && !world_.concurrent) {
      Fail("level " + Utf8(path) + " was deleted although a child of it was refused");
      return LevelEnd::LeftTheRules;
    }
    return deleted ? LevelEnd::Deleted : LevelEnd::NotDeleted;
  }

  const World& world_;
  const WalkRun& run_;
  std::size_t call_ = 0;
  std::size_t line_ = 0;
  std::vector<Problem> problems_;
};

}  // namespace

std::vector<Problem> CheckLines(const World& world, const WalkRun& run) { return Recognizer(world, run).Check(); }

}  // namespace faulttest
