// The checks of a run's calls and of the state it leaves, the link
// exemption, and the model's answer for fault-free runs.
#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "tests/faults/report.h"
#include "tests/faults/rules.h"
#include "tests/support/paths.h"
#include "tests/support/standin_walk.h"
#include "tests/support/walk_model.h"
#include "tests/support/walk_rules.h"

namespace faulttest {
namespace {

using standin::Call;
using standin::Op;
using support::Utf8;

constexpr char16_t kSeparator = u'\\';

bool Contains(const std::vector<std::u16string>& paths, const std::u16string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

bool IsLink(const World& world, const std::u16string& path) { return Contains(world.links, path); }

// The path is a link, or goes through one.
bool ThroughLink(const World& world, const std::u16string& path) {
  return std::any_of(world.links.begin(), world.links.end(),
                     [&](const std::u16string& link) { return support::AtOrBelow(path, link); });
}

// Past its own check, a call on a link works on what the link points at.
bool WorksThroughLink(const World& world, const Call& call) {
  return ThroughLink(world, call.path) && !(IsLinkCheckCall(call) && IsLink(world, call.path));
}

// The links whose check could not see them: both of its opens failed, or an
// injected answer said of its value that there is none or that the key is
// gone.
std::set<std::u16string> BlindedLinks(const World& world, const WalkRun& run) {
  std::set<std::u16string> blinded;
  const auto& trace = run.trace;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const Call& call = trace[i];
    if (!IsLink(world, call.path)) {
      continue;
    }
    const bool bothOpensFailed = call.op == Op::OpenKey && call.options == REG_OPTION_OPEN_LINK &&
                                 call.status != ERROR_SUCCESS && i + 1 < trace.size() &&
                                 IsSecondCheckOpen(trace[i + 1]) && trace[i + 1].path == call.path &&
                                 trace[i + 1].status != ERROR_SUCCESS;
    const bool believedNoValue = call.op == Op::QueryValue && call.injected && !support::LinkByItsValue(call.status);
    if (bothOpensFailed || believedNoValue) {
      blinded.insert(call.path);
    }
  }
  return blinded;
}

void Drop(std::vector<Problem>& problems, Rule rule) {
  problems.erase(std::remove_if(problems.begin(), problems.end(), [&](const Problem& p) { return p.rule == rule; }),
                 problems.end());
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

// What the walk finds at each key, as the world says.
support::Found FoundAt(const World& world, const std::u16string& path) {
  if (IsLink(world, path)) {
    return support::Found::kLink;
  }
  if (Contains(world.linkValued, path)) {
    return support::Found::kLinkValue;
  }
  if (Contains(world.unreadable, path)) {
    return support::Found::kRefusesReads;
  }
  return support::Found::kOrdinary;
}

support::ModelKey<std::u16string> ModelOf(const World& world, const Shape& shape, const std::u16string& path) {
  support::ModelKey<std::u16string> key;
  key.name = path.substr(path.rfind(kSeparator) + 1);
  key.found = FoundAt(world, path);
  for (const auto& child : shape.children.at(path)) {
    key.children.push_back(ModelOf(world, shape, child));
  }
  return key;
}

}  // namespace

bool IsLinkCheckCall(const Call& call) {
  return (call.op == Op::OpenKey && (call.options == REG_OPTION_OPEN_LINK || call.access == KEY_QUERY_VALUE)) ||
         call.op == Op::QueryValue || (call.op == Op::CloseKey && call.access == KEY_QUERY_VALUE);
}

bool IsSecondCheckOpen(const Call& call) {
  return call.op == Op::OpenKey && call.options == 0 && call.access == KEY_QUERY_VALUE;
}

std::vector<Problem> CheckCalls(const World& world, const WalkRun& run) {
  std::vector<Problem> problems;
  std::unordered_set<std::u16string> named = {world.target};
  for (const auto& call : run.trace) {
    if (call.root != HKEY_CURRENT_USER || !support::AtOrBelow(call.path, world.target)) {
      problems.push_back({Rule::Naming, "a call outside the target's tree: " + CallText(call)});
    }
    if (WorksThroughLink(world, call)) {
      problems.push_back({Rule::Outside, "a call through a link, on its target: " + CallText(call)});
    }
    if (named.count(call.path) == 0) {
      problems.push_back({Rule::Naming, "names neither the target nor a listed key: " + CallText(call)});
    }
    if (call.op == Op::EnumKey && call.status == ERROR_SUCCESS && support::UsableName(call.name)) {
      named.insert(support::Join(call.path, call.name));
    }
  }

  // Post-order: no key is deleted below one deleted earlier; and, with
  // nobody else at work, a key goes only after all its children did.
  std::unordered_set<std::u16string> deleted;
  const Shape shape(world.target, run.treeBefore);
  for (const auto& call : run.trace) {
    if (call.op != Op::DeleteKey || call.status != ERROR_SUCCESS) {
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
  // The walk knows of its target what the open tells it: a platform that
  // says it is absent is believed, and one that refuses an open of an absent
  // key leaves the walk unable to tell (a refused check, then nothing found,
  // is what a link to nowhere whose own security refuses the check shows).
  bool toldAbsent = false;
  bool openRefused = false;
  for (const auto& call : run.trace) {
    if (call.injected && call.op == Op::OpenKey && call.path == world.target) {
      toldAbsent = toldAbsent || (call.options == 0 && call.status == ERROR_FILE_NOT_FOUND);
      openRefused = openRefused || call.status != ERROR_FILE_NOT_FOUND;
    }
  }
  // The same belief at the final delete: the last delete naming the target.
  const auto lastDelete = std::find_if(run.trace.rbegin(), run.trace.rend(), [&](const Call& call) {
    return call.op == Op::DeleteKey && call.path == world.target;
  });
  if (lastDelete != run.trace.rend() && lastDelete->injected && lastDelete->status == ERROR_FILE_NOT_FOUND) {
    toldAbsent = true;
  }
  if (!run.result) {
    problems.push_back({Rule::Truth, "no result"});
  } else if (*run.result != (exists ? FALSE : TRUE) && !(toldAbsent && *run.result == TRUE) &&
             !(openRefused && *run.result == FALSE)) {
    problems.push_back({Rule::Truth, "result " + std::to_string(*run.result) + " but the target is " +
                                         (exists ? "still there" : "gone")});
  }

  const auto outside = support::KeysOutside(world.target);
  if (outside != run.outsideBefore) {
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

std::vector<Problem> Check(const World& world, const WalkRun& run) {
  if (!run.finished) {
    return {{Rule::Terminates, "no end within " + std::to_string(run.trace.size()) + " calls"}};
  }
  std::vector<Problem> problems = CheckLines(world, run);
  Append(problems, CheckCalls(world, run));
  Append(problems, CheckState(world, run));
  return problems;
}

bool ExcuseWalkThroughUnseenLink(const World& world, const WalkRun& run, std::vector<Problem>& problems) {
  std::set<std::u16string> through;
  for (const Call& call : run.trace) {
    if (WorksThroughLink(world, call)) {
      for (const auto& link : world.links) {
        if (support::AtOrBelow(call.path, link)) {
          through.insert(link);
        }
      }
    }
  }
  // Excused only where every link walked through is one its check missed.
  const std::set<std::u16string> blinded = BlindedLinks(world, run);
  if (!through.empty() && std::includes(blinded.begin(), blinded.end(), through.begin(), through.end())) {
    Drop(problems, Rule::Outside);
    Drop(problems, Rule::Truth);
  }
  return !through.empty();
}

FaultFreeRun ModelRunOn(const World& world, bool targetExists, const std::vector<std::u16string>& tree) {
  std::optional<support::ModelKey<std::u16string>> target;
  if (targetExists) {
    target = ModelOf(world, Shape(world.target, tree), world.target);
  }
  const auto model = support::RetellWalk(target, world.target);
  FaultFreeRun out;
  out.targetLeft = model.left.has_value();
  if (model.left) {
    out.left = support::PathsBelow(*model.left, world.target);
  }
  return out;
}

}  // namespace faulttest
