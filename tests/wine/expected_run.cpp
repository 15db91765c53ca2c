// What a run of regdel must print and leave behind. The tree is read back
// before the run and turned into the shared model of the walk
// (tests/support/model.h), which is told what the walk finds at each key:
// its name, whether it carries the link value, and which opens its security
// refuses under Wine's owner rule. The model answers the calls with the
// statuses that Wine returns.
#include "tests/wine/expected_run.h"

#include <utility>

#include "regtree/walk_facts.h"
#include "tests/support/console.h"
#include "tests/support/model.h"
#include "tests/support/paths.h"

namespace winetest {
namespace {

using Model = support::ModelKey;

// Key and value names compare without regard to case.
bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// Whether the key's own security refuses an open that asks for `rights`,
// under Wine's owner rule, since the suite runs on Wine.
bool Refuses(const std::vector<support::Refusal>& refusals, const std::wstring& path, REGSAM rights) {
  for (const support::Refusal& refusal : refusals) {
    if (support::RefusesOpen(refusal, rights, support::OwnerRule::kWine) && SameName(Wide(refusal.path), path)) {
      return true;
    }
  }
  return false;
}

// A link, or an ordinary key that carries a value of the link's name: the
// walk asks for the value on the key's own handle, and either answers.
bool HasLinkValue(const Key& key) {
  for (const Value& value : key.values) {
    if (SameName(value.name, kLinkValueName)) {
      return true;
    }
  }
  return false;
}

// Keeps of `key` what the model left of it: the subkeys left are some of
// those listed, in the same order.
void KeepLeft(Key& key, const Model& left) {
  std::vector<Key> kept;
  auto next = left.children.begin();
  for (Key& subkey : key.subkeys) {
    if (next != left.children.end() && next->name == Utf16(subkey.name)) {
      KeepLeft(subkey, *next);
      kept.push_back(std::move(subkey));
      ++next;
    }
  }
  key.subkeys = std::move(kept);
}

}  // namespace

Model ModelOf(const Key& key, const std::wstring& path, const std::vector<support::Refusal>& refusals) {
  Model model;
  model.name = Utf16(key.name);
  model.linkValue = HasLinkValue(key);
  // The walk's opens for reading ask for KEY_READ whole.
  model.refusesReads = Refuses(refusals, path, KEY_READ);
  // A key the user owns that refuses DELETE refuses only an open that asks
  // for DELETE and KEY_READ together, so the walk prints the same lines for
  // it as for a key that refuses nothing.
  model.refusesDelete = Refuses(refusals, path, DELETE);
  for (const Key& subkey : key.subkeys) {
    model.children.push_back(ModelOf(subkey, support::Join(path, subkey.name), refusals));
  }
  return model;
}

Expected ExpectedRun(const std::optional<Key>& target, const std::wstring& path,
                     const std::vector<support::Refusal>& refusals) {
  std::optional<Model> model;
  if (target) {
    model = ModelOf(*target, path, refusals);
  }
  const support::ModelRun run = support::PredictWalk(model, Utf16(path));
  Expected expected;
  expected.result = run.deleted ? 1 : 0;
  expected.lines = run.lines;
  expected.lines.push_back(support::ResultLine(expected.result));
  expected.why = run.why;
  expected.why.emplace_back();  // the result line, where the walk ends
  if (run.left) {
    Key left = *target;
    KeepLeft(left, *run.left);
    expected.left = std::move(left);
  }
  return expected;
}

}  // namespace winetest
