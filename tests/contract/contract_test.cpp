// Runs the registry contract's table (rows.cpp) on the registry it is
// built for: the stand-in natively, the real registry in the Windows build
// (under Wine), each action against the answer its row expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/contract/actions.h"
#include "tests/contract/builder.h"

namespace contract {
namespace {

// A build action's name. A switch without a default, so that the compiler
// stops the build when a new kind of build has no name here.
const char* BuildName(Build build) {
  switch (build) {
    case Build::kNone:
      return "";
    case Build::kKey:
      return "Key";
    case Build::kLink:
      return "Link";
    case Build::kHive:
      return "Hive";
    case Build::kRefuse:
      return "Refuse";
    case Build::kValue:
      return "Value";
    case Build::kRemove:
      return "Remove";
    case Build::kBelowLink:
      return "BelowLink";
    case Build::kCounted:
      return "Counted";
    case Build::kRaw:
      return "Raw";
  }
  return "?";
}

// Under an answer that differs from the row's: the first value is the
// platform's answer, the second the row's committed one (Wine's). On
// Windows such a failure is the finding.
const char kAnswers[] = "the first is this platform's answer, the second the row's committed answer";

// What an action did, for the failure message. A call is named by the
// platform function behind it (regdel::OpName).
std::string Describe(std::size_t index, const Action& action) {
  const char* what = action.build == Build::kNone ? regdel::OpName(action.call) : BuildName(action.build);
  std::string text = "action " + std::to_string(index) + ": " + what;
  if (!action.path.empty()) {
    text += " ";
    for (char16_t unit : action.path.substr(0, 40)) {
      text += unit < 0x80 && unit >= 0x20 ? static_cast<char>(unit) : '?';
    }
  }
  return text + " slot " + std::to_string(action.slot);
}

bool BuildPart(const Action& action) {
  switch (action.build) {
    case Build::kKey:
      return build::Key(action.path);
    case Build::kLink:
      return build::Link(action.path, action.other, action.number);
    case Build::kHive:
      return build::HiveLink(action.path, u"l", action.hive, action.other);
    case Build::kRefuse:
      return build::Refuse(action.path, action.number, action.owner);
    case Build::kValue:
      return build::Value(action.path, action.other, action.number);
    case Build::kRemove:
      return build::Remove(action.path);
    case Build::kBelowLink:
      return build::CreateBelowLink(action.path, action.other);
    case Build::kCounted:
      return build::CreateCounted(action.path, action.other);
    case Build::kRaw:
      return build::CreateRaw(action.path, action.other);
    case Build::kNone:
      break;
  }
  return false;
}

class ContractTest : public ::testing::TestWithParam<Row> {
 protected:
  // The name lets the real registry's builder find the row's states when the prefix already holds
  // them.
  void SetUp() override { build::Begin(GetParam().name); }
  void TearDown() override {
    for (int slot = 0; slot < kSlots; ++slot) {
      // The flag decides, not the handle: a slot keeps its old value after a close, and closing
      // that again could hit a handle given out since.
      if (open_[slot]) {
        RegCloseKey(slots_[slot]);
      }
    }
    // Runs after the handles are closed, so the tree is removed with none of the row's own still
    // open on it.
    build::End();
  }

  // The row's actions in turn, up to the first that leaves nothing to go on
  // with.
  void RunRow() {
    const Row& row = GetParam();
    for (std::size_t i = 0; i < row.actions.size(); ++i) {
      SCOPED_TRACE(Describe(i, row.actions[i]));
      ASSERT_NO_FATAL_FAILURE(Run(row.actions[i]));
    }
  }

  void Run(const Action& action) {
    if (action.build != Build::kNone) {
      EXPECT_EQ(BuildPart(action) ? kBuilt : kNotBuilt, action.status) << "building the state";
      return;
    }
    HKEY& handle = slots_[action.slot];
    switch (action.call) {
      case Op::OpenKey: {
        const HKEY base = action.from == From::kSlot ? slots_[action.fromSlot] : HKEY_CURRENT_USER;
        const Text path = action.from == From::kScratch ? Scratch() + u"\\" + action.path : action.path;
        ASSERT_FALSE(open_[action.slot]) << "the row opens over an open handle";
        HKEY out = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x5A5A));
        EXPECT_EQ(RegOpenKeyExW(base, Wide(path), action.number, action.access, &out), action.status) << kAnswers;
        EXPECT_EQ(out == nullptr, action.status != ERROR_SUCCESS) << "the handle after the open";
        if (out != nullptr && action.status == ERROR_SUCCESS) {
          handle = out;
          open_[action.slot] = true;
        }
        return;
      }
      case Op::DeleteKey: {
        const HANDLE deleted = action.onRoot ? static_cast<HANDLE>(HKEY_CURRENT_USER) : static_cast<HANDLE>(handle);
        EXPECT_EQ(static_cast<LONG>(RtlNtStatusToDosError(NtDeleteKey(deleted))), action.status) << kAnswers;
        return;
      }
      case Op::EnumKey: {
        WCHAR buffer[kNameCch + 40];
        std::fill(std::begin(buffer), std::end(buffer), static_cast<WCHAR>(u'#'));
        DWORD size = action.number;
        FILETIME written{};
        EXPECT_EQ(RegEnumKeyExW(handle, 0, buffer, &size, nullptr, nullptr, nullptr, &written), action.status)
            << kAnswers;
        EXPECT_EQ(size, action.size) << "the size after the listing; " << kAnswers;
        if (action.status == ERROR_SUCCESS && size == action.size) {
          EXPECT_TRUE(Text(reinterpret_cast<const char16_t*>(buffer), size) == action.name) << "the listed name";
          EXPECT_EQ(buffer[size], static_cast<WCHAR>(0)) << "the terminator";
        }
        if (action.status != ERROR_SUCCESS) {
          EXPECT_EQ(buffer[0], static_cast<WCHAR>(u'#')) << "a failed listing wrote a name";
        }
        return;
      }
      case Op::QueryValue:
        EXPECT_EQ(RegQueryValueExW(handle, Wide(action.name), nullptr, nullptr, nullptr, nullptr), action.status)
            << kAnswers;
        return;
      case Op::CloseKey:
        EXPECT_EQ(RegCloseKey(action.onRoot ? HKEY_CURRENT_USER : handle), action.status) << kAnswers;
        if (!action.onRoot) {
          open_[action.slot] = false;
        }
        return;
    }
  }

  // Null until the first open; only the flags beside it say whether a value is a live handle.
  HKEY slots_[kSlots] = {};
  bool open_[kSlots] = {};
};

// The rows whose state takes a hive file on the real registry
// (builder_windows.cpp: a hive link state, or a link value of another type
// than REG_LINK) are a suite of their own, which runtests.cmd skips where
// the platform loads no hive file.
using HiveFileTest = ContractTest;

TEST_P(ContractTest, AnswersAsWine) { RunRow(); }
TEST_P(HiveFileTest, AnswersAsWine) { RunRow(); }

bool TakesHiveFile(const Row& row) {
  return std::any_of(row.actions.begin(), row.actions.end(), [](const Action& action) {
    return action.build == Build::kHive || (action.build == Build::kLink && action.number != REG_LINK);
  });
}

std::vector<Row> RowsHere(bool hiveFile) {
  std::vector<Row> here;
  for (const Row& row : Rows()) {
    if ((row.on == Registries::kEach || OnStandin()) && TakesHiveFile(row) == hiveFile) {
      here.push_back(row);
    }
  }
  return here;
}

std::string RowName(const ::testing::TestParamInfo<Row>& row) { return row.param.name; }

INSTANTIATE_TEST_SUITE_P(Rows, ContractTest, ::testing::ValuesIn(RowsHere(false)), RowName);
INSTANTIATE_TEST_SUITE_P(Rows, HiveFileTest, ::testing::ValuesIn(RowsHere(true)), RowName);

}  // namespace
}  // namespace contract
