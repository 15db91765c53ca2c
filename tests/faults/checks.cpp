// The checks of a run's calls and of the state that it leaves, and the
// walker's prediction of what a fault-free run leaves.
#include "tests/faults/checks.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "tests/support/model.h"
#include "tests/support/paths.h"
#include "tests/support/standin_run.h"
#include "tests/support/standin_text.h"
#include "tests/support/standin_trace.h"
#include "tests/support/standin_tree.h"

namespace faulttest {
namespace {

using standin::Call;
using support::CallText;
using support::Utf8;

constexpr char16_t kSeparator = u'\\';

bool Contains(const std::vector<std::u16string>& paths, const std::u16string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// A call whose path runs through a link reaches what the link points at;
// one on the link itself acts on the link only if its open was as a link.
bool ReachesBehind(const std::u16string& link, const Call& call) {
  return support::Below(call.path, link) ||
         (call.path == link && call.op == Op::OpenKey && (call.options & REG_OPTION_OPEN_LINK) == 0);
}

bool ReachesBehindAnyLink(const World& world, const Call& call) {
  return std::any_of(world.plan.links.begin(), world.plan.links.end(),
                     [&](const LinkPlan& link) { return ReachesBehind(link.path, call); }) ||
         std::any_of(world.madeLinks.begin(), world.madeLinks.end(), [&](const World::MadeLink& made) {
           return !made.aboveCall && call.number >= made.fromCall && ReachesBehind(made.link.path, call);
         });
}

// The run made calls below a key on its path after another process turned
// that key into a link.
bool WentBelowLinkMadeOnItsPath(const World& world, const WalkRun& run) {
  return std::any_of(run.trace.begin(), run.trace.end(), [&](const Call& call) {
    return std::any_of(world.madeLinks.begin(), world.madeLinks.end(), [&](const World::MadeLink& made) {
      return made.aboveCall && call.number >= made.fromCall && support::Below(call.path, made.link.path);
    });
  });
}

void Append(std::vector<Problem>& to, std::vector<Problem> more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// A parent-to-children view of a ListTree listing, in enumeration order.
// Parents are found at the last separator: the suite's names hold none.
struct Shape {
  std::unordered_map<std::u16string, std::vector<std::u16string>> children;

  Shape(const std::u16string& target, const std::vector<std::u16string>& tree) {
    children[target];
    for (const auto& path : tree) {
      const std::size_t cut = path.rfind(kSeparator);
      children[path.substr(0, cut)].push_back(path);
      children[path];
    }
  }
};

// The model of the key at `path`: its flags from the world's facts, its
// name and subkeys from the tree the stand-in lists.
support::ModelKey ModelOf(const std::unordered_map<std::u16string, support::ModelKey>& facts, const Shape& shape,
                          const std::u16string& path) {
  const auto known = facts.find(path);
  support::ModelKey key = known == facts.end() ? support::ModelKey() : known->second;
  key.name = path.substr(path.rfind(kSeparator) + 1);
  for (const auto& child : shape.children.at(path)) {
    key.children.push_back(ModelOf(facts, shape, child));
  }
  return key;
}

}  // namespace

std::vector<Problem> CheckCalls(const World& world, const WalkRun& run) {
  std::vector<Problem> problems;
  for (const auto& call : run.trace) {
    if (call.root != HKEY_CURRENT_USER || !support::AtOrBelow(call.path, world.target)) {
      problems.push_back({Rule::Outside, "a call outside the target's tree: " + CallText(call)});
    }
    if (ReachesBehindAnyLink(world, call)) {
      problems.push_back({Rule::Outside, "a call that reaches behind a link: " + CallText(call)});
    }
  }
  for (const auto& call : support::CallsOnUnlistedKeys(world.target, run.trace)) {
    problems.push_back({Rule::Naming, "names neither the target nor a listed key: " + CallText(call)});
  }

  // Post-order: no key is deleted below one deleted earlier; and, with
  // nobody else at work, a key goes only after all its children did.
  std::unordered_set<std::u16string> deleted;
  const Shape shape(world.target, run.treeBefore);
  for (const auto& call : run.trace) {
    if (call.op != Op::DeleteKey || call.status != STATUS_SUCCESS) {
      continue;
    }
    for (std::size_t cut = call.path.rfind(kSeparator); cut != std::u16string::npos && cut > 0;
         cut = call.path.rfind(kSeparator, cut - 1)) {
      if (deleted.count(call.path.substr(0, cut)) != 0) {
        problems.push_back({Rule::PostOrder, CallText(call) + " deletes a key below one deleted before it"});
        break;
      }
    }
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
    deleted.insert(call.path);
  }
  return problems;
}

std::vector<Problem> CheckState(const World& world, const WalkRun& run) {
  std::vector<Problem> problems;
  if (run.exitCode != 0) {
    problems.push_back({Rule::Exit, "exit code " + std::to_string(run.exitCode)});
  }

  const bool exists = standin::KeyExists(HKEY_CURRENT_USER, world.target);
  // The walk believes the registry: an injected answer that the target is
  // absent or gone, at an open or a delete, makes 1 truthful; one that
  // refuses an open of an absent target leaves the walk unable to tell, and
  // makes 0 truthful. So does another process that removed the target after
  // the walk last looked at it.
  bool toldAbsent = false;
  bool openRefused = false;
  std::uint64_t lastLook = 0;  // the walk's last call that could tell whether the target stands
  for (const auto& call : run.trace) {
    if (call.path == world.target && call.op != Op::CloseKey) {
      lastLook = call.number;
    }
    if (!call.injected || call.path != world.target || (call.op != Op::OpenKey && call.op != Op::DeleteKey)) {
      continue;
    }
    const long status = support::StatusAsRead(call);
    const bool absent = status == ERROR_FILE_NOT_FOUND || status == ERROR_KEY_DELETED;
    toldAbsent = toldAbsent || absent;
    openRefused = openRefused || (call.op == Op::OpenKey && !absent);
  }
  const bool removedUnseen = world.targetRemovedBefore > lastLook;
  if (!run.result) {
    problems.push_back({Rule::Truth, "no result"});
  } else if (*run.result != (exists ? FALSE : TRUE) && !(toldAbsent && *run.result == TRUE) &&
             !((openRefused || removedUnseen) && *run.result == FALSE)) {
    problems.push_back({Rule::Truth, "result " + std::to_string(*run.result) + " but the target is " +
                                         (exists ? "still there" : "gone")});
  }

  const auto outside = support::KeysOutside(world.target);
  if (outside != run.outsideBefore && !WentBelowLinkMadeOnItsPath(world, run)) {
    std::string what = "keys outside the target's tree changed:";
    for (const auto& key : run.outsideBefore) {
      if (!Contains(outside, key)) {
        what += " -" + Utf8(key);
      }
    }
    for (const auto& key : outside) {
      if (!Contains(run.outsideBefore, key)) {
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

bool Parts(const Problem& problem) {
  return problem.rule == Rule::Calls || problem.rule == Rule::Lines || problem.rule == Rule::Result;
}

std::vector<Problem> Check(const World& world, const WalkRun& run) {
  if (!run.finished) {
    return {{Rule::Terminates, support::StoppedText(run)}};
  }
  std::vector<Problem> problems = CheckTrace(world, run);
  Append(problems, CheckCalls(world, run));
  Append(problems, CheckState(world, run));
  return problems;
}

std::optional<std::vector<std::u16string>> PredictLeft(const World& world, const std::vector<std::u16string>& tree) {
  const support::ModelRun predicted =
      support::PredictWalk(ModelOf(world.Facts(), Shape(world.target, tree), world.target), world.target);
  if (!predicted.left) {
    return std::nullopt;
  }
  return support::PathsBelow(*predicted.left, world.target);
}

}  // namespace faulttest
