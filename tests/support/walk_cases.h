// The walk's cases that both registries build, defined once: each a tree
// plan, the literal lines of the walk on it and how it ends. The stand-in
// suites run them through support::RunWalk (tests/native/walk_test.cpp),
// the Wine suite as regdel.exe under Wine (tests/wine/regdel_test.cpp).
// A case that only one registry can make stays in that suite's own table.
// Also the lines the tables compose theirs from.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/support/console.h"
#include "tests/support/tree_plan.h"

namespace support {

using Lines = std::vector<std::string>;
using Paths = std::vector<std::u16string>;

// How a walk of the target ends: its result, and what is left below the
// target in listed order, nothing where the target itself is gone.
struct Ending {
  BOOL result = FALSE;
  std::optional<Paths> left;
};
// The target is gone, and the result says so.
inline Ending Gone() { return {TRUE, std::nullopt}; }
// The target stays with `below` below it, and the result says so.
inline Ending Stays(Paths below) { return {FALSE, std::move(below)}; }

// A row of the shared tables.
struct WalkCase {
  const char* name = "";
  TreePlan tree;  // built beside the sentinels and the keys outside
  Lines lines;    // the walk's, without the program's result line
  Ending end;
  // Where RegDelnode is given a path of its own; empty: the fixed target,
  // as the program deletes it.
  std::u16string path{};
};

// Trees of every shape, all deletable.
std::vector<WalkCase> ShapeCases();
// Keys whose own security refuses the walk a right.
std::vector<WalkCase> RefusalCases();
// Links under the target, and the target a link.
std::vector<WalkCase> LinkCases();
// Names that only the platform's native interface makes (holding NUL
// units), links of other value types, and ordinary keys carrying the link
// value.
std::vector<WalkCase> CraftedCases();
// RegDelnode given a path spelt otherwise than the fixed target.
std::vector<WalkCase> PathCases();

// Lines the tables compose.

// The target enters, `leaves` subkeys (links or not) go at the first
// attempt, and the target's final delete ends as `last` says.
Lines TargetAfterLeaves(int leaves, const std::string& last);
// The target's `leaves` subkeys each deleted at the first attempt, then the
// target.
inline Lines TargetOfLeaves(int leaves) { return TargetAfterLeaves(leaves, kFinalOk); }
// The target lists one subkey it may not enter or delete, after `before`
// deleted leaves: it stops there.
inline Lines StopsAtTarget(int before) { return TargetAfterLeaves(before, kFinalFailed); }
// A level that stops at a subkey it may not delete.
inline Lines StopsHere() { return {kClosed, kFinalFailed}; }
// A key without subkeys whose delete is refused, or a link that refuses
// DELETE: opened, not listed, left.
inline Lines OpenedAndLeft() {
  return {FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed, kClosed, kFinalFailed};
}
// A level with subkeys that cannot be opened to be listed: left whole.
inline Lines Unopened() { return {FirstRefused(ERROR_ACCESS_DENIED), kTrying, OpenError(ERROR_ACCESS_DENIED)}; }
// A chain of single-character keys below the target, `levels` deep, all
// deletable.
Lines ChainLines(int levels);

}  // namespace support
