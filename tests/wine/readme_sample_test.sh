#!/bin/sh
# The README's sample run is the self-test's first case and its last: the
# tree that its reg add commands build is SampleTree.tree, the lines of its
# first run are SampleTree.expected and those of its second run are
# AbsentTargetCountsAsDeleted.expected, which the build writes from the
# shared walk cases. Its cmd sample in "On Windows" is the first case too:
# cmd's reg add lines for that tree, then regdel.exe, and then its lines.
# Fails showing each difference.
# Usage: readme_sample_test.sh README.md CASES_FOLDER
set -u
readme=$1
cases=$2
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The body of code block $2 of the README's section $1.
block() {
  awk -v section="## $1" -v want="$2" '
    $0 == section { on = 1; next }
    on && /^## / { exit }
    on && /^```/ { inside = !inside; if (inside) n++; next }
    on && inside && n == want' "$readme"
}

# Each line of a case's tree as reg add takes it, after the command $1
# and with the key quoted by $2.
tree() {
  tr -d '\r' <"$cases/SampleTree.tree" | awk -F'|' -v reg="$1" -v q="$2" '
    NF == 1 { printf "%s %sHKCU\\%s%s /f\n", reg, q, $1, q }
    NF == 4 && $3 == "REG_SZ" { printf "%s %sHKCU\\%s%s /v %s /d %s /f\n", reg, q, $1, q, $2, $4 }
    NF == 4 && $3 != "REG_SZ" { printf "%s %sHKCU\\%s%s /v %s /t %s /d %s /f\n", reg, q, $1, q, $2, $3, $4 }' |
    LC_ALL=C sort
}
tree 'wine reg add' "'" >"$work/tree"
block 'Sample run' 1 | grep '^wine reg add ' | LC_ALL=C sort >"$work/readme_tree"
block 'Sample run' 2 >"$work/readme_first"
block 'Sample run' 3 >"$work/readme_second"
tr -d '\r' <"$cases/SampleTree.expected" >"$work/first"
tr -d '\r' <"$cases/AbsentTargetCountsAsDeleted.expected" >"$work/second"
# On Windows: the reg add lines (in any order, as above), then regdel.exe.
{
  tree 'reg add' ''
  echo regdel.exe
} >"$work/cmd"
block 'On Windows' 1 >"$work/block"
{
  sed '$d' "$work/block" | LC_ALL=C sort
  tail -n 1 "$work/block"
} >"$work/readme_cmd"
cp "$work/first" "$work/cmd_lines"
block 'On Windows' 2 >"$work/readme_cmd_lines"

for part in tree first second cmd cmd_lines; do
  if ! diff -u "$work/$part" "$work/readme_$part" >"$work/diff"; then
    echo "FAIL: the README's sample ($part) is not the self-test's case; README lines after +:"
    cat "$work/diff"
    status=1
  fi
done
exit "$status"
