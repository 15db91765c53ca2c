// Seeded random trees under seeded random fault schedules, each run checked
// against the walk's rules. The trees have up to a few thousand keys, names
// of every kind, paths longer than the buffer, links, and keys that refuse
// the walk, some of them owned by the user. Each tree runs under each of the
// stand-in's answers where the platform leaves the answer open: Wine's
// answers with the full number of cases, the others with fewer.
// REGDEL_FAULT_SEED and REGDEL_FAULT_CASES pick the cases, and a failure
// names its seed and its test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/faults/fault_case.h"
#include "tests/faults/report.h"
#include "tests/support/buffers.h"
#include "tests/support/paths.h"
#include "tests/support/standin_run.h"
#include "tests/support/standin_tree.h"

namespace faulttest {
namespace {

constexpr std::uint64_t kDefaultSeed = 20261221;
// Sanitized builds run slower and take the first cases only.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kDefaultCases = 50;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::uint64_t kDefaultCases = 50;
#else
constexpr std::uint64_t kDefaultCases = 160;
#endif
#else
constexpr std::uint64_t kDefaultCases = 160;
#endif
// Under answers other than Wine's, the first of the same seeds.
constexpr std::uint64_t kOtherAnswersCases = kDefaultCases / 5;
constexpr std::uint64_t kCoverageCases = 50;
constexpr std::size_t kMaxName = 255;
constexpr std::size_t kDeepestPath = 800;

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : engine_(seed) {}
  // Modulo bias is irrelevant here; the point is the same cases everywhere.
  std::uint64_t Below(std::uint64_t n) { return engine_() % n; }
  std::size_t Index(std::size_t n) { return static_cast<std::size_t>(Below(n)); }
  bool Percent(std::uint64_t p) { return Below(100) < p; }

 private:
  std::mt19937_64 engine_;
};

void AppendCharacter(Rng& rng, std::u16string& name, std::size_t room) {
  const auto pick = rng.Below(100);
  if (pick < 55) {
    const char16_t base = rng.Percent(50) ? u'a' : u'A';
    name += static_cast<char16_t>(base + rng.Below(26));
  } else if (pick < 65) {
    const std::u16string other = u"0123456789 -_.{}~$#";
    name += other[rng.Index(other.size())];
  } else if (pick < 77) {
    char16_t c = 0;
    do {
      c = static_cast<char16_t>(0xC0 + rng.Below(0x3F));
    } while (c == 0xD7 || c == 0xF7);
    name += c;
  } else if (pick < 89) {
    const char16_t bases[] = {0x0391, 0x0410, 0x4E00, 0xAC00};
    name += static_cast<char16_t>(bases[rng.Index(4)] + rng.Below(40));
  } else if (room >= 2) {
    // Outside the BMP: two code units, never split.
    const char32_t code = rng.Percent(50) ? U'\U0001F600' + static_cast<char32_t>(rng.Below(0x40))
                                          : U'\U00010400' + static_cast<char32_t>(rng.Below(0x50));
    const char32_t v = code - 0x10000;
    name += static_cast<char16_t>(0xD800 + (v >> 10));
    name += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
  } else {
    name += u'z';
  }
}

std::u16string RandomName(Rng& rng, std::uint64_t longPercent) {
  std::size_t length = 1 + rng.Index(8);
  if (rng.Percent(longPercent)) {
    length = rng.Percent(30) ? kMaxName - rng.Index(4) : 9 + rng.Index(kMaxName - 8);
  }
  std::u16string name;
  while (name.size() < length) {
    AppendCharacter(rng, name, length - name.size());
  }
  // The native interface takes names with NUL units anywhere in them.
  if (rng.Percent(2)) {
    name[rng.Percent(40) ? 0 : rng.Index(name.size())] = u'\0';
  }
  return name;
}

struct Node {
  std::u16string path;
  std::set<std::u16string> childNames;  // folded
};

struct GeneratedCase {
  TreePlan plan;
  std::vector<Fault> faults;
  std::vector<std::u16string> paths;  // every key of the tree
  std::size_t longestPath = 0;
  std::size_t longestName = 0;
  bool outsideBmp = false;
  bool nulInName = false;
};

std::size_t RandomKeyCount(Rng& rng) {
  const auto pick = rng.Below(100);
  if (pick < 55) {
    return 1 + rng.Index(40);
  }
  if (pick < 88) {
    return 41 + rng.Index(360);
  }
  return 401 + rng.Index(2600);
}

void GenerateTree(Rng& rng, GeneratedCase& out) {
  std::vector<Node> nodes = {{kTarget, {}}};
  const std::uint64_t chainPercent = rng.Percent(30) ? 85 + rng.Below(15) : rng.Below(60);
  const std::uint64_t longPercent = rng.Percent(40) ? 20 + rng.Below(60) : rng.Below(5);
  const std::size_t wanted = RandomKeyCount(rng);
  std::vector<bool> hasChildren = {false};
  for (std::size_t attempt = 0; nodes.size() <= wanted && attempt < 4 * wanted; ++attempt) {
    std::size_t parent = rng.Percent(chainPercent) ? nodes.size() - 1 : rng.Index(nodes.size());
    // Well past the buffer is far enough: deeper keys cost time, not cases.
    if (nodes[parent].path.size() > kDeepestPath) {
      parent = rng.Index(nodes.size());
      if (nodes[parent].path.size() > kDeepestPath) {
        continue;
      }
    }
    std::u16string name = RandomName(rng, longPercent);
    // Sibling names stay distinct as the stand-in compares them.
    if (!nodes[parent].childNames.insert(standin::FoldName(name)).second) {
      continue;
    }
    hasChildren[parent] = true;
    out.longestName = std::max(out.longestName, name.size());
    out.outsideBmp =
        out.outsideBmp || std::any_of(name.begin(), name.end(), [](char16_t c) { return c >= 0xD800 && c < 0xE000; });
    out.nulInName = out.nulInName || name.find(u'\0') != std::u16string::npos;
    nodes.push_back({nodes[parent].path + u"\\" + name, {}});
    hasChildren.push_back(false);
  }

  const std::uint64_t linkPercent = rng.Percent(50) ? 1 + rng.Below(8) : 0;
  const std::u16string linkTargets[] = {kOutsideTree, kOutsideLeaf, support::kSentinels[0], kNowhere};
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    out.paths.push_back(nodes[i].path);
    out.longestPath = std::max(out.longestPath, nodes[i].path.size());
    if (i != 0 && !hasChildren[i] && rng.Percent(linkPercent)) {
      // Mostly what the API makes; other value types as a hive written by
      // other means has them, and links whose own security refuses reading
      // or their delete.
      const DWORD types[] = {REG_LINK, REG_LINK, REG_LINK, REG_SZ, REG_NONE};
      const REGSAM refusals[] = {0, 0, KEY_QUERY_VALUE, KEY_QUERY_VALUE, DELETE, KEY_QUERY_VALUE | DELETE};
      const std::u16string& to = linkTargets[rng.Index(4)];
      const DWORD type = types[rng.Index(5)];
      const REGSAM refused = refusals[rng.Index(6)];
      out.plan.links.push_back(LinkPlan{nodes[i].path, to}.OfType(type).Refuse(refused));
    } else if (!hasChildren[i]) {
      out.plan.keys.push_back(nodes[i].path);
    }
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const bool link = std::any_of(out.plan.links.begin(), out.plan.links.end(),
                                  [&](const LinkPlan& plan) { return plan.path == nodes[i].path; });
    if (link) {
      continue;
    }
    if (rng.Percent(1)) {
      out.plan.linkValued.push_back(nodes[i].path);
    } else if (rng.Percent(1)) {
      out.plan.refuseReads.push_back(nodes[i].path);
    } else if (rng.Percent(1)) {
      out.plan.refuseDelete.push_back(nodes[i].path);
    } else if (rng.Percent(2)) {
      // The owner rule decides whether the walk may delete it.
      out.plan.refuseDeleteUserOwned.push_back(nodes[i].path);
    }
  }
}

void GenerateFaults(Rng& rng, GeneratedCase& out) {
  const Op ops[] = {Op::DeleteKey, Op::OpenKey, Op::EnumKey, Op::QueryValue, Op::CloseKey};
  const std::uint64_t calls = 10 * out.paths.size() + 10;
  const std::uint64_t count = rng.Below(5);
  for (std::uint64_t i = 0; i < count; ++i) {
    const Op op = ops[rng.Index(5)];
    const auto statuses = StatusesOf(op);
    const std::uint64_t fromCall = 1 + rng.Below(calls);
    const bool once = rng.Percent(70);
    const LONG status = statuses[rng.Index(statuses.size())];
    const Fault fromThenOn = Fault::On(op).FromCall(fromCall).Returning(status);
    out.faults.push_back(once ? fromThenOn.Once() : fromThenOn);
  }
  // A key whose delete's open or whose level's open is always refused.
  if (!out.paths.empty() && rng.Percent(20)) {
    const std::u16string& key = out.paths[rng.Index(out.paths.size())];
    const REGSAM rights = rng.Percent(50) ? DELETE : KEY_READ;
    out.faults.push_back(Fault::On(Op::OpenKey).At(key).WithAccess(rights).Returning(ERROR_ACCESS_DENIED));
  }
}

GeneratedCase Generate(std::uint64_t seed) {
  Rng rng(seed);
  GeneratedCase out;
  const auto kind = rng.Below(100);
  if (kind < 3) {
    // No target at all.
  } else if (kind < 6) {
    out.plan.links.push_back(LinkPlan{kTarget, kOutsideTree}.Refuse(rng.Percent(50) ? KEY_QUERY_VALUE : REGSAM{0}));
    out.paths.push_back(kTarget);
  } else {
    GenerateTree(rng, out);
  }
  GenerateFaults(rng, out);
  return out;
}

std::string CaseText(std::uint64_t seed, const GeneratedCase& c) {
  std::string text = "seed " + std::to_string(seed) + ": " + std::to_string(c.paths.size()) + " keys, " +
                     std::to_string(c.plan.links.size()) + " links, longest path " + std::to_string(c.longestPath);
  for (const auto& fault : c.faults) {
    text += "; " + FaultText(fault);
  }
  return text;
}

class RandomFaults : public ::testing::TestWithParam<Answers> {};

TEST_P(RandomFaults, GeneratedTreesAndSchedulesKeepTheRules) {
  const Answers& answers = GetParam();
  const std::uint64_t first = FromEnvironment("REGDEL_FAULT_SEED", kDefaultSeed);
  const std::uint64_t cases =
      FromEnvironment("REGDEL_FAULT_CASES", answers.Wines() ? kDefaultCases : kOtherAnswersCases);
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
                           std::string(".") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  FailureLog log;
  std::size_t pastBuffer = 0;
  std::size_t withLinks = 0;
  std::size_t fullNames = 0;
  std::size_t outsideBmp = 0;
  std::size_t nulInName = 0;
  std::size_t refusingLinks = 0;
  std::size_t ownedRefusing = 0;
  for (std::uint64_t seed = first; seed < first + cases; ++seed) {
    const GeneratedCase c = Generate(seed);
    const Entry entry = seed % 2 == 0 ? Entry::Program : Entry::Worker;
    const CaseResult result = RunCase(c.plan, c.faults, entry, answers);
    if (!log.Add(CaseText(seed, c) + ", " + EntryName(entry) + ", under " + AnswersName(answers) +
                     "; replay with REGDEL_FAULT_SEED=" + std::to_string(seed) +
                     " REGDEL_FAULT_CASES=1 ctest --preset native -R '" + test + "'",
                 result.problems)) {
      standin::Reset();
      return;
    }
    pastBuffer += c.longestPath >= support::kPathCch ? 1U : 0U;
    withLinks += c.plan.links.empty() ? 0U : 1U;
    fullNames += c.longestName == kMaxName ? 1U : 0U;
    outsideBmp += c.outsideBmp ? 1U : 0U;
    nulInName += c.nulInName ? 1U : 0U;
    refusingLinks +=
        std::any_of(c.plan.links.begin(), c.plan.links.end(), [](const LinkPlan& link) { return link.refuses != 0; })
            ? 1U
            : 0U;
    ownedRefusing += c.plan.refuseDeleteUserOwned.empty() ? 0U : 1U;
  }
  standin::Reset();
  // The default cases must cover what they are meant to.
  if (cases >= kCoverageCases) {
    EXPECT_GT(pastBuffer, cases / 20) << "too few trees reach past the path buffer";
    EXPECT_GT(withLinks, cases / 10) << "too few trees with links";
    EXPECT_GT(fullNames, 0U) << "no name of 255 characters";
    EXPECT_GT(outsideBmp, cases / 10) << "too few names outside the BMP";
    EXPECT_GT(nulInName, cases / 20) << "too few names holding NUL";
    EXPECT_GT(refusingLinks, cases / 20) << "too few links refusing access";
    EXPECT_GT(ownedRefusing, cases / 5) << "too few trees with user-owned keys refusing DELETE";
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, RandomFaults, ::testing::ValuesIn(EveryAnswers()),
                         [](const ::testing::TestParamInfo<Answers>& answers) { return AnswersName(answers.param); });

}  // namespace
}  // namespace faulttest
