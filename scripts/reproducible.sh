#!/bin/bash
# Checks that the release is reproducible: the last commit, cloned twice to
# temporary directories at different paths and released one after the
# other (scripts/release.sh, which also runs each zip's exe under Wine),
# gives byte-identical regdel.exe files and dist/ files. Uncommitted changes
# are not in the clones. Prints both lists of hashes; fails if they differ.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commit=$(git rev-parse HEAD)

release_in() {
  local clone=$1
  git clone --quiet --no-local . "$clone"
  git -C "$clone" checkout --quiet --detach "$commit"
  bash "$clone/scripts/release.sh" >"$clone.log" 2>&1 || {
    cat "$clone.log"
    echo "release failed in $clone" >&2
    return 1
  }
  (cd "$clone" && sha256sum build/windows-app/app/regdel.exe build/windows-i686-app/app/regdel.exe dist/*)
}

first=$(release_in "$work/a/regdel")
second=$(release_in "$work/another/path/to/a/second/clone")
printf 'first clone:\n%s\nsecond clone:\n%s\n' "$first" "$second"
if [ "$first" != "$second" ]; then
  echo "the two clones' builds differ" >&2
  exit 1
fi
echo "reproducible: both clones give the same bytes"
