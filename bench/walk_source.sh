#!/bin/bash
# What the benchmark results were measured on, so that "the walk is
# unchanged since" is checked rather than said. The walk's source is every
# file below regtree/, text/ and app/; its hash is the SHA-256 of the lines
# "<git blob id> <path>" of those files, sorted by path, so that it can be
# taken from a commit's tree (git ls-tree) as well as from the working tree
# (git hash-object), and a change to any byte of any file, a comment's
# included, changes it.
#
#   walk_source.sh hash [COMMIT]  the hash of the working tree's walk source,
#                                 or of COMMIT's
#   walk_source.sh built-from     the commit checked out, as "abc1234
#                                 (subject)", with ", with uncommitted
#                                 changes" where the sources of what the
#                                 benchmarks build differ from it
#   walk_source.sh check [DIR]    fails unless every file directly in DIR
#                                 (bench/results) records a walk source hash
#                                 ("walk source <hash>", or "walk_source" in
#                                 JSON) and each is the working tree's hash;
#                                 where one differs it names the commits
#                                 since each result's own that changed the
#                                 walk's source, and says to rerun
#
# The check is meant for scripts/test.sh or a ctest: it needs git and the
# checkout, and it stops with status 2 when it cannot take the hash.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dirs=(regtree text app)

fail() {
  echo "walk_source.sh: $*" >&2
  exit 2
}

tree_hash() {
  if [ $# -eq 1 ]; then
    git -C "$root" rev-parse --verify -q "$1^{commit}" >/dev/null || fail "no commit $1 in $root"
    git -C "$root" ls-tree -r "$1" -- "${dirs[@]}" | awk -F'\t' '{split($1, f, " "); print f[3] " " $2}'
  else
    # Tracked files and new ones that are not ignored, as a build would see
    # them; a file deleted from the working tree is left out.
    git -C "$root" ls-files -z --cached --others --exclude-standard -- "${dirs[@]}" |
      sort -zu | while IFS= read -r -d '' path; do
        if [ -f "$root/$path" ]; then
          printf '%s %s\n' "$(git -C "$root" hash-object -- "$path")" "$path"
        fi
      done
  fi | LC_ALL=C sort -k2 | sha256sum | cut -d' ' -f1
}

walk_hash() {
  command -v git >/dev/null || fail "git is needed to take the walk's source hash"
  git -C "$root" rev-parse --git-dir >/dev/null 2>&1 || fail "$root is not a git checkout"
  local listing
  listing=$(tree_hash "$@") || exit 2
  echo "$listing"
}

built_from() {
  local text
  text=$(git -C "$root" log -1 --format='%h (%s)' 2>/dev/null) || text="an unknown commit"
  # The sources of what the benchmarks build: the product, the platform
  # layer and the benchmark's own programs.
  if [ -n "$(git -C "$root" status --porcelain -- app regtree text platform bench/win bench/target.h \
    bench/regdelnode_bench.cpp 2>/dev/null)" ]; then
    text="$text, with uncommitted changes"
  fi
  echo "$text"
}

check() {
  local dir=${1:-$root/bench/results} now file recorded stale=() missing=()
  [ -d "$dir" ] || fail "no results folder $dir"
  now=$(walk_hash)
  for file in "$dir"/*; do
    [ -f "$file" ] || continue
    recorded=$(grep -oE 'walk[ _]source[":| ]*[0-9a-f]{64}' "$file" | grep -oE '[0-9a-f]{64}$' | sort -u || true)
    if [ -z "$recorded" ]; then
      missing+=("${file#"$root"/}")
    elif [ "$recorded" != "$now" ]; then
      stale+=("${file#"$root"/} (records $(tr '\n' ' ' <<<"$recorded" | sed 's/ $//'))")
    fi
  done
  if ((${#missing[@]})); then
    printf 'These results do not record the walk source they were measured on:\n' >&2
    printf '  %s\n' "${missing[@]}" >&2
  fi
  if ((${#stale[@]})); then
    printf "The walk's source (regtree/, text/, app/) now hashes to %s, but these results were measured on another:\n" \
      "$now" >&2
    printf '  %s\n' "${stale[@]}" >&2
    # Where the results name the commit they were built from, the commits
    # since then that changed the walk's source.
    local commit
    find "$dir" -maxdepth 1 -type f -exec grep -ohE '(Built from |built_from": ")[0-9a-f]{7,40}' {} + |
      grep -oE '[0-9a-f]+$' | sort -u | while IFS= read -r commit; do
        if git -C "$root" rev-parse -q --verify "$commit^{commit}" >/dev/null; then
          printf "The walk's source changed after %s in:\n" "$commit" >&2
          git -C "$root" log --format='  %h %s' "$commit..HEAD" -- "${dirs[@]}" | cut -c1-100 >&2
        fi
      done
  fi
  if ((${#missing[@]} + ${#stale[@]})); then
    cat >&2 <<'TEXT'
Rerun the benchmarks (bench/wine_bench.sh, then bench/console_watch.sh;
bench/native_bench.sh; then bench/plot.sh), commit their results and bring
bench/RESULTS.md's figures up to date with them.
TEXT
    exit 1
  fi
  echo "every result in ${dir#"$root"/} was measured on the walk's source as it is ($now)"
}

case ${1:-} in
  hash) walk_hash "${@:2}" ;;
  built-from) built_from ;;
  check) check "${@:2}" ;;
  *)
    sed -n '/^#   walk_source.sh/,/^#$/p' "$0" >&2
    exit 2
    ;;
esac
