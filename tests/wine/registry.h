// The Wine suite's view of the real registry, in one include: its own
// building (tree_build.h) and reading back (tree_read.h) of trees, and the
// real-registry helpers it shares with the contract (tests/real_registry/),
// by the names the suite uses.
#pragma once

#include "tests/real_registry/hive.h"
#include "tests/real_registry/keys.h"
#include "tests/real_registry/scoped_key.h"
#include "tests/real_registry/text.h"
#include "tests/wine/tree_build.h"
#include "tests/wine/tree_read.h"

namespace winetest {

using realreg::DosError;
using realreg::NativePath;
using realreg::OpenNoFollow;
using realreg::Printable;
using realreg::RemoveTree;
using realreg::RemoveTreeReport;
using realreg::ScopedKey;
using realreg::Utf16;
using realreg::Wide;

}  // namespace winetest
