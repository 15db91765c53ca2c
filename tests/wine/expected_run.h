// What a run of regdel must print and leave behind, worked out from the
// tree as the registry lists it before the run.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/model.h"
#include "tests/support/tree_plan.h"
#include "tests/support/walker.h"
#include "tests/wine/registry.h"

namespace winetest {

struct Expected {
  std::vector<std::string> lines;  // the result line last
  std::vector<support::Why> why;   // why the walker gives each line
  int result = 0;
  std::optional<Key> left;  // what remains of the target
};

// The model of the tree `key` at `path`, as the shared walker predicts on
// it: its names, which key carries the link value, and which keys
// `refusals` makes refuse the walk's opens under Wine's owner rule.
support::ModelKey ModelOf(const Key& key, const std::wstring& path, const std::vector<support::Refusal>& refusals);

// `target` is the tree at `path` read back before the run (nothing when
// absent); `refusals` are the keys whose security is then restricted.
Expected ExpectedRun(const std::optional<Key>& target, const std::wstring& path,
                     const std::vector<support::Refusal>& refusals);

}  // namespace winetest
