#!/bin/bash
# What the benchmark results were measured on, and whether the walk they
# measured is still the one the working tree builds. The walk's source is
# every file below regtree/, text/ and app/; its hash is the SHA-256 of the
# lines "<git blob id> <path>" of those files, sorted by path, so that it
# can be taken from a commit's tree (git ls-tree) as well as from the
# working tree (git hash-object), and a change to any byte of any file, a
# comment's included, changes it.
#
#   walk_source.sh hash [COMMIT]  the hash of the working tree's walk source,
#                                 or of COMMIT's
#   walk_source.sh built-from     the commit checked out, as "abc1234
#                                 (subject)", with ", with uncommitted
#                                 changes" where the sources of what the
#                                 benchmarks build differ from it
#   walk_source.sh check [DIR]    every file directly in DIR (bench/results)
#                                 must record a walk source hash ("walk
#                                 source <hash>", or "walk_source" in JSON);
#                                 where it is the working tree's, that is
#                                 all. Where it is not, the file must name a
#                                 commit whose tree has that hash, and the
#                                 walk's objects are built from it and from the
#                                 working tree as the measured build's
#                                 preset builds them today, and the check
#                                 passes only where their code is the same,
#                                 naming the commits that changed the source
#                                 since; else it names each object that
#                                 differs and says to rerun the benchmarks
#
# The check runs in scripts/test.sh. It needs git, the commits the results
# name (a shallow clone lacks them) and the compilers of the presets, and it
# stops with status 2 when it cannot read a commit or build the objects.
# About 3 s here for two presets and three commits; KEEP=1 keeps the builds
# and the dumps compared, and says where.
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

# The build each result measured, by the name of its file: the Wine run's
# tables and the console watch, which ran the Wine run's programs, measured
# bench/wine_build.sh's build (the windows preset, without the tests); the
# stand-in's, bench/native_bench.sh's (the native preset as it is). Printed
# as the preset and the configure options after it.
measured_build() {
  case $(basename "$1") in
    wine* | console_watch*) echo "windows -DREGDEL_BUILD_TESTS=OFF" ;;
    native*) echo "native" ;;
    *) fail "which build ${1#"$root"/} measured is not known here: add it to measured_build" ;;
  esac
}

# The commit a result names for its walk source hash ("Built from <commit>",
# "built_from" in JSON, or "as of <commit>" after the hash): the first named
# whose tree has that hash, or nothing where none has.
result_commit() {
  local file=$1 recorded=$2 commit
  while read -r commit; do
    git -C "$root" rev-parse -q --verify "$commit^{commit}" >/dev/null ||
      fail "${file#"$root"/} names commit $commit, which this checkout does not have (a shallow clone lacks the history: git fetch --unshallow)"
    if [ "$(walk_hash "$commit")" = "$recorded" ]; then
      git -C "$root" rev-parse --short "$commit"
      return
    fi
  done < <(grep -oE '([Bb]uilt from (\| )?|built_from": "|as of )[0-9a-f]{7,40}' "$file" | grep -oE '[0-9a-f]+$')
}

# Builds the walk's objects from the sources in SRC as PRESET builds them,
# in the build tree OUT/build, and writes for each object a dump of its code
# without debug information (its disassembly, its relocations, every
# section's bytes and its symbols) with the object's own path taken out.
# The configure is the preset's, with the options the measured build gave
# (any more words); the objects are then compiled by the commands of its
# compile_commands.json for the sources below regtree/, text/ and app/:
# not the .rc resource, which carries the version and the manifest and
# none of the walk's code.
build_walk() {
  local src=$1 out=$2 preset=$3
  shift 3
  mkdir -p "$out/dump"
  (cd "$src" && cmake --preset "$preset" -B "$out/build" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@") >"$out/log" 2>&1 || return 1
  python3 - "$src" "$out/build" "${dirs[@]}" >"$out/objects" 2>>"$out/log" <<'PY' || return 1
import json, os, shlex, subprocess, sys
src, build, dirs = os.path.realpath(sys.argv[1]), sys.argv[2], sys.argv[3:]
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    path = os.path.relpath(os.path.realpath(os.path.join(entry["directory"], entry["file"])), src)
    if path.split(os.sep)[0] not in dirs or not path.endswith((".c", ".cc", ".cpp", ".cxx")):
        continue
    words = entry.get("arguments") or shlex.split(entry["command"])
    obj = os.path.join(entry["directory"], entry.get("output") or words[words.index("-o") + 1])
    os.makedirs(os.path.dirname(obj), exist_ok=True)
    if subprocess.run(words, cwd=entry["directory"], stdout=sys.stderr).returncode:
        sys.exit(f"cannot compile {path}: {' '.join(words)}")
    print(f"{path}\t{obj}")
PY
  [ -s "$out/objects" ] || return 1
  local tool path obj
  local -A use=()
  for tool in OBJCOPY OBJDUMP NM; do
    use[$tool]=$(sed -n "s/^CMAKE_$tool:FILEPATH=//p" "$out/build/CMakeCache.txt")
    [ -n "${use[$tool]}" ] || return 1
  done
  while IFS=$'\t' read -r path obj; do
    "${use[OBJCOPY]}" --strip-debug "$obj" "$obj.code" || return 1
    {
      "${use[OBJDUMP]}" -d -r "$obj.code" && "${use[OBJDUMP]}" -r -s "$obj.code" && "${use[NM]}" "$obj.code"
    } >"$out/dump/${path//\//:}" 2>>"$out/log" || return 1
    sed -i "s|$obj.code|OBJECT|g" "$out/dump/${path//\//:}"
  done <"$out/objects"
}

# For each commit and build that results were measured on with a walk
# source other than the working tree's, passed as the name of an array from
# "commit preset [options]" to the results' file names: the walk's objects
# built from that commit (taken with git archive, never from the working
# tree) and from the working tree, each with the compiler and flags that
# that build's preset gives, must have the same code. Up to four builds run
# at once. Fails naming each object whose code differs; stops with status 2
# where a commit cannot be read or a build cannot be made.
compare_builds() {
  local -n groups=$1
  local key commit preset options status=0 object src out same
  local -A builds=()
  work=$(mktemp -d)
  if [ -n "${KEEP:-}" ]; then
    echo "the builds and their dumps are kept in $work"
  else
    trap 'rm -rf "$work"' EXIT
  fi
  for key in "${!groups[@]}"; do
    read -r commit preset options <<<"$key"
    builds["$commit $preset"]=$options
    builds["working-tree $preset"]=$options
  done
  local -a outs=() opts
  for key in "${!builds[@]}"; do
    read -r commit preset <<<"$key"
    read -r -a opts <<<"${builds[$key]}"
    out=$work/$commit-$preset src=$root
    if [ "$commit" != working-tree ]; then
      src=$work/src-$commit
      mkdir -p "$src"
      git -C "$root" archive "$commit" | tar -x -C "$src" ||
        fail "cannot take commit $commit's tree with git archive (a shallow clone lacks it: git fetch --unshallow)"
    fi
    while (($(jobs -rp | wc -l) >= 4)); do wait -n || true; done
    (build_walk "$src" "$out" "$preset" "${opts[@]}" && touch "$out/ok") &
    outs+=("$out")
  done
  wait
  for out in "${outs[@]}"; do
    if [ ! -f "$out/ok" ]; then
      tail -n 30 "$out/log" >&2
      fail "cannot build the walk's objects for ${out##*/} (its log's end above)"
    fi
  done
  while read -r commit preset options; do
    key="$commit $preset${options:+ $options}"
    local old=$work/$commit-$preset/dump new=$work/working-tree-$preset/dump
    printf '%s: measured at %s (walk source %s), %s preset\n' "${groups[$key]}" "$commit" \
      "$(walk_hash "$commit" | cut -c1-12)" "$preset"
    printf "  the walk's source changed since %s in:\n" "$commit"
    git -C "$root" log --format='    %h %s' "$commit..HEAD" -- "${dirs[@]}" | cut -c1-100
    if [ -n "$(git -C "$root" status --porcelain -- "${dirs[@]}")" ]; then
      echo "    and in uncommitted changes of the working tree"
    fi
    same=1
    for object in $(find "$old" "$new" -type f -printf '%f\n' | sort -u); do
      if [ ! -f "$old/$object" ] || [ ! -f "$new/$object" ]; then
        printf '  FAIL: %s is built at only one of %s and the working tree\n' "${object//://}" "$commit" >&2
        same=0
      elif ! cmp -s "$old/$object" "$new/$object"; then
        printf "  FAIL: %s's code differs from the one measured (%s at %s); its first lines that differ:\n" \
          "${object//://}" "$preset" "$commit" >&2
        diff "$old/$object" "$new/$object" | head -n 12 | sed 's/^/    /' >&2
        same=0
      fi
    done
    if ((same)); then
      printf "  but the compiled walk is the one measured: the same code in %s\n" \
        "$(find "$new" -type f -printf '%f\n' | sort | tr ':' '/' | paste -sd' ' | sed 's/ /, /g')"
    else
      status=1
    fi
  done < <(printf '%s\n' "${!groups[@]}" | sort)
  return $status
}

check() {
  local dir=${1:-$root/bench/results} now file recorded commit build key stale=() missing=()
  local -A files=()
  [ -d "$dir" ] || fail "no results folder $dir"
  now=$(walk_hash)
  for file in "$dir"/*; do
    [ -f "$file" ] || continue
    recorded=$(grep -oE 'walk[ _]source[":| ]*[0-9a-f]{64}' "$file" | grep -oE '[0-9a-f]{64}$' | sort -u || true)
    if [ -z "$recorded" ]; then
      missing+=("${file#"$root"/}")
    elif [ "$(wc -l <<<"$recorded")" -gt 1 ]; then
      stale+=("${file#"$root"/} records more than one walk source: $(paste -sd' ' <<<"$recorded")")
    elif [ "$recorded" != "$now" ]; then
      commit=$(result_commit "$file" "$recorded") || exit 2
      if [ -z "$commit" ]; then
        stale+=("${file#"$root"/} records walk source $recorded but names no commit that has it")
        continue
      fi
      build=$(measured_build "$file") || exit 2
      key="$commit $build"
      files[$key]="${files[$key]:-}${files[$key]:+, }${file#"$root"/}"
    fi
  done
  if ((${#missing[@]})); then
    printf 'These results do not record the walk source they were measured on:\n' >&2
    printf '  %s\n' "${missing[@]}" >&2
  fi
  if ((${#stale[@]})); then
    printf '%s\n' "${stale[@]}" >&2
  fi
  if ((${#files[@]})); then
    echo "The walk's source (regtree/, text/, app/) now hashes to $now; these results were measured on another:"
    compare_builds files || stale+=("the compiled walk")
  fi
  if ((${#missing[@]} + ${#stale[@]})); then
    cat >&2 <<'TEXT'
Rerun the benchmarks (bench/wine_bench.sh, then bench/console_watch.sh;
bench/native_bench.sh; then bench/plot.sh), commit their results and bring
bench/RESULTS.md's figures up to date with them.
TEXT
    exit 1
  fi
  if ((${#files[@]} == 0)); then
    echo "every result in ${dir#"$root"/} was measured on the walk's source as it is ($now)"
  else
    echo "every result in ${dir#"$root"/} was measured on the walk's source as it is, or on source whose objects compile to the same code"
  fi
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
