// The orders in which the stand-in may list a key's subkeys. The stand-in's
// state sorts every key's subkeys by it, and its test-only part lets a test
// choose it (testing_tree.h).
#pragma once

namespace standin {

// Wine lists a key's subkeys by their folded names, unit by unit. The
// platform promises no order, so the stand-in can list in two others, and
// the suites check that the walk's rules hold under each.
enum class ListingOrder {
  kWine,       // by folded name (FoldName in testing_tree.h), unit by unit
  kUpperCase,  // as if upper-cased, unit by unit, the folded name breaking ties
  kReversed,   // Wine's order, last first
};

}  // namespace standin
