// The walk's worst case of calls per key, found again from the rules of
// tests/support/walker.h on every answer a registry may give, and held to
// kMostCallsPerKey there, from which the stand-in's call budget is computed
// (support::BudgetFor). One level is walked on each sequence of answers in
// turn: its own key answers each call in every way that the platform can,
// and each subkey it enters is an absent key, a key that refuses every
// access or a leaf. A tree's calls are the sum of its levels' own, and a
// level is named by its parent's listing: so a key costs at most what a
// level without subkeys costs on its own key, plus what each subkey that it
// enters adds to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/walker.h"

namespace {

using regdel::Op;
using support::HandleRole;
using support::Reply;
using support::String;

// The key of the level that is explored, and how many subkeys it may enter:
// enough to show what the first costs and that each further one adds the
// same.
const String kLevelKey = u"Level";
constexpr std::size_t kMostSubkeys = 3;

// Far more calls than any level makes: a run that reaches it makes calls
// without end on some answers.
constexpr std::size_t kEndless = 1000;

// One sequence of answers: the choice taken at each call so far and how many
// there were, so that each run takes the next sequence, until all are done.
class Choices {
 public:
  std::size_t Take(std::size_t options) {
    if (next_ == taken_.size()) {
      taken_.push_back(0);
      options_.push_back(options);
    }
    return taken_[next_++];
  }

  // Moves to the next sequence; false once every sequence has been run.
  bool Next() {
    taken_.resize(next_);
    options_.resize(next_);
    next_ = 0;
    while (!taken_.empty() && taken_.back() + 1 == options_.back()) {
      taken_.pop_back();
      options_.pop_back();
    }
    if (taken_.empty()) {
      return false;
    }
    ++taken_.back();
    return true;
  }

 private:
  std::vector<std::size_t> taken_;
  std::vector<std::size_t> options_;
  std::size_t next_ = 0;
};

// What a subkey of the explored level is, answering every call alike.
enum class Kind { kAbsent, kRefusing, kLeaf };

// A registry whose explored level answers as the sequence of choices says,
// and whose subkeys are each of one kind, also chosen.
class EveryAnswer {
 public:
  explicit EveryAnswer(Choices& choices) : choices_(choices) {}

  Reply Answer(Op step, HandleRole handle, const String& path) {
    if (++calls_ > kEndless) {
      throw std::runtime_error("the rules make calls without end on these answers: " + text_);
    }
    Reply reply = path == kLevelKey ? Own(step) : OfSubkey(step, path);
    text_ += "\n    " + std::string(path == kLevelKey ? "" : "subkey's ") + support::CallName(step) + ", " +
             support::RoleName(handle) + ": " + std::to_string(reply.status);
    return reply;
  }
  void Ended(const String& /*path*/, const support::LevelEnd& /*end*/) {}

  std::size_t OwnCalls() const { return own_; }
  std::size_t SubkeysEntered() const { return kinds_.size(); }
  const std::string& Text() const { return text_; }

 private:
  Reply Pick(const std::vector<long>& statuses) { return {statuses[choices_.Take(statuses.size())], {}}; }

  // Every status that the platform gives for the call, or that the rules
  // tell apart.
  Reply Own(Op step) {
    ++own_;
    switch (step) {
      case Op::OpenKey:
        return Pick({ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED});
      case Op::DeleteKey:
        return Pick({ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND, ERROR_KEY_DELETED});
      case Op::QueryValue:
        return Pick({ERROR_FILE_NOT_FOUND, ERROR_SUCCESS, ERROR_ACCESS_DENIED});
      case Op::CloseKey:
        return Pick({ERROR_SUCCESS, ERROR_INVALID_HANDLE});
      case Op::EnumKey:
        return Listed();
    }
    return {};
  }

  // No more items, a name too long for the buffer, a refusal, a key deleted
  // meanwhile; or a name: a new one while the level may enter more, the one
  // listed before, or an empty one.
  Reply Listed() {
    std::vector<Reply> replies = {
        {ERROR_NO_MORE_ITEMS, {}}, {ERROR_MORE_DATA, {}}, {ERROR_ACCESS_DENIED, {}}, {ERROR_KEY_DELETED, {}}};
    replies.push_back({ERROR_SUCCESS, u""});
    if (!names_.empty()) {
      replies.push_back({ERROR_SUCCESS, names_.back()});
    }
    if (names_.size() < kMostSubkeys) {
      replies.push_back({ERROR_SUCCESS, u"k" + String(1, static_cast<char16_t>(u'0' + names_.size()))});
    }
    Reply reply = replies[choices_.Take(replies.size())];
    if (reply.status == ERROR_SUCCESS && !reply.name.empty() &&
        std::find(names_.begin(), names_.end(), reply.name) == names_.end()) {
      names_.push_back(reply.name);
    }
    return reply;
  }

  Reply OfSubkey(Op step, const String& path) {
    auto [at, added] = kinds_.try_emplace(path, Kind::kAbsent);
    if (added) {
      at->second = static_cast<Kind>(choices_.Take(3));
    }
    switch (at->second) {
      case Kind::kAbsent:
        return {ERROR_FILE_NOT_FOUND, {}};
      case Kind::kRefusing:
        return {ERROR_ACCESS_DENIED, {}};
      case Kind::kLeaf:
        break;
    }
    switch (step) {
      case Op::QueryValue:
        return {ERROR_FILE_NOT_FOUND, {}};
      case Op::EnumKey:
        return {ERROR_NO_MORE_ITEMS, {}};
      case Op::OpenKey:
      case Op::DeleteKey:
      case Op::CloseKey:
        break;
    }
    return {ERROR_SUCCESS, {}};
  }

  Choices& choices_;
  std::size_t calls_ = 0;
  std::size_t own_ = 0;
  std::vector<String> names_;
  std::map<String, Kind> kinds_;
  std::string text_;
};

// The most calls the level makes on its own key, for each count of subkeys
// it enters, and the calls of a run that makes them.
struct Worst {
  std::size_t calls = 0;
  std::string run;
};

TEST(WalkBudget, MostCallsPerKeyIsTheWorstCaseOfTheRules) {
  std::vector<Worst> worst(kMostSubkeys + 1);
  Choices choices;
  std::size_t runs = 0;
  do {
    EveryAnswer registry(choices);
    support::Walker<EveryAnswer> walker(registry);
    try {
      walker.Walk(kLevelKey);
    } catch (const std::runtime_error& endless) {
      FAIL() << endless.what();
    }
    ++runs;
    Worst& atCount = worst[registry.SubkeysEntered()];
    if (registry.OwnCalls() > atCount.calls) {
      atCount = {registry.OwnCalls(), registry.Text()};
    }
  } while (choices.Next());

  std::string found;
  for (std::size_t n = 0; n <= kMostSubkeys; ++n) {
    found += "\n  entering " + std::to_string(n) + " subkeys, the level makes up to " + std::to_string(worst[n].calls) +
             " calls on its own key, as here:" + worst[n].run;
  }
  // Each subkey past the first adds the same; the first may add more. So
  // a key costs what its level makes beyond what its subkeys add, at most,
  // and what it adds to its parent's level.
  const std::size_t perSubkey = worst[kMostSubkeys].calls - worst[kMostSubkeys - 1].calls;
  for (std::size_t n = 1; n < kMostSubkeys; ++n) {
    ASSERT_EQ(worst[n + 1].calls - worst[n].calls, perSubkey)
        << "each further subkey adds another count of calls to its level, so the count per key that "
           "support::BudgetFor (tests/support/standin_run.cpp) is computed from cannot be read from "
        << kMostSubkeys << " subkeys:" << found;
  }
  std::size_t perKey = 0;
  for (std::size_t n = 0; n <= kMostSubkeys; ++n) {
    perKey = std::max(perKey, worst[n].calls - std::min(worst[n].calls, n * perSubkey) + perSubkey);
  }
  EXPECT_EQ(perKey, static_cast<std::size_t>(support::kMostCallsPerKey))
      << "on the worst of " << runs << " sequences of answers the walk's rules make up to " << perKey
      << " calls per key (each subkey entered adds " << perSubkey
      << " to its level), where tests/support/walker.h's kMostCallsPerKey says " << support::kMostCallsPerKey
      << ": the stand-in's call budget, support::BudgetFor in tests/support/standin_run.cpp, is computed from it, "
         "so set it to what the rules make."
      << found;
}

}  // namespace
