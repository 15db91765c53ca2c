#!/bin/sh
# The README's sample run is the self-test's first case and its last: the
# tree that its reg add commands build is SampleTree.tree, the lines of its
# first run are SampleTree.expected and those of its second run are
# AbsentTargetCountsAsDeleted.expected, which the build writes from the
# shared walk cases. Fails showing each difference.
# Usage: readme_sample_test.sh README.md CASES_FOLDER
set -u
readme=$1
cases=$2
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The body of code block $1 of the README's section "Sample run".
block() {
  awk -v want="$1" '
    /^## Sample run/ { on = 1; next }
    on && /^## / { exit }
    on && /^```/ { inside = !inside; if (inside) n++; next }
    on && inside && n == want' "$readme"
}

# Each line of a case's tree as the README's commands spell it.
tr -d '\r' <"$cases/SampleTree.tree" | awk -F'|' '
  NF == 1 { printf "wine reg add '\''HKCU\\%s'\'' /f\n", $1 }
  NF == 4 && $3 == "REG_SZ" { printf "wine reg add '\''HKCU\\%s'\'' /v %s /d %s /f\n", $1, $2, $4 }
  NF == 4 && $3 != "REG_SZ" { printf "wine reg add '\''HKCU\\%s'\'' /v %s /t %s /d %s /f\n", $1, $2, $3, $4 }' |
  sort >"$work/tree"
block 1 | grep '^wine reg add ' | sort >"$work/readme_tree"
block 2 >"$work/readme_first"
block 3 >"$work/readme_second"
tr -d '\r' <"$cases/SampleTree.expected" >"$work/first"
tr -d '\r' <"$cases/AbsentTargetCountsAsDeleted.expected" >"$work/second"

for part in tree first second; do
  if ! diff -u "$work/$part" "$work/readme_$part" >"$work/diff"; then
    echo "FAIL: the README's sample ($part) is not the self-test's case; README lines after +:"
    cat "$work/diff"
    status=1
  fi
done
exit "$status"
