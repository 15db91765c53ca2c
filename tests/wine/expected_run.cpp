// What a run of regdel must print and leave behind: the shared model of the
// walk, told what the walk finds at each key of the tree read back, with
// the platform's statuses as Wine returns them.
#include "tests/wine/expected_run.h"

#include <utility>

#include "tests/support/console.h"
#include "tests/support/model.h"
#include "tests/support/paths.h"

namespace winetest {
namespace {

using Model = support::ModelKey;

// The walker's strings are UTF-16, as wchar_t is here: unit for unit.
std::u16string Utf16(const std::wstring& text) { return {text.begin(), text.end()}; }

// Key and value names compare without regard to case.
bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

bool IsRefused(const std::vector<Refused>& refusals, const std::wstring& path, Refusal refusal) {
  for (const Refused& refused : refusals) {
    if (refused.refusal == refusal && SameName(refused.path, path)) {
      return true;
    }
  }
  return false;
}

// A link, or an ordinary key that carries a value of the link's name: the
// walk asks for the value on the key's own handle, and either answers.
bool HasLinkValue(const Key& key) {
  for (const Value& value : key.values) {
    if (SameName(value.name, L"SymbolicLinkValue")) {
      return true;
    }
  }
  return false;
}

Model ModelOf(const Key& key, const std::wstring& path, const std::vector<Refused>& refusals) {
  Model model;
  model.name = Utf16(key.name);
  model.linkValue = HasLinkValue(key);
  // Both refusals deny KEY_QUERY_VALUE, part of the KEY_READ the walk's
  // listing open asks for.
  model.refusesReads =
      IsRefused(refusals, path, Refusal::kUnreadable) || IsRefused(refusals, path, Refusal::kUnqueryable);
  model.refusesDelete = IsRefused(refusals, path, Refusal::kUndeletable);
  // kDeletableAlone refuses only an open that asks for DELETE and KEY_READ
  // together: the walk prints the same lines for it as for a key that
  // refuses nothing.
  for (const Key& subkey : key.subkeys) {
    model.children.push_back(ModelOf(subkey, support::Join(path, subkey.name), refusals));
  }
  return model;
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

Expected ExpectedRun(const std::optional<Key>& target, const std::wstring& path, const std::vector<Refused>& refusals) {
  std::optional<Model> model;
  if (target) {
    model = ModelOf(*target, path, refusals);
  }
  const support::ModelRun run = support::PredictWalk(model, Utf16(path));
  Expected expected;
  expected.result = run.deleted ? 1 : 0;
  expected.lines = run.lines;
  expected.lines.push_back(support::ResultLine(expected.result));
  if (run.left) {
    Key left = *target;
    KeepLeft(left, *run.left);
    expected.left = std::move(left);
  }
  return expected;
}

}  // namespace winetest
