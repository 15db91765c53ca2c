#!/bin/bash
# Makes the release: dist/regdel-<version>-win64.zip and -win32.zip, each
# with the stripped regdel.exe, README.md and LICENSE (with CR LF line ends
# and no link to a file that the zip lacks: cmake/zip_text.cmake), and the
# self-test (selftest.cmd and its cases) in a folder of the zip's name; the
# tests zip, dist/regdel-<version>-tests-win64.zip, with the Windows suite's
# programs, the exe they test, the measuring programs and their tables, and
# runtests.cmd; and dist/SHA256SUMS beside them. Then it checks the sums and
# each shipped exe, runs each regdel zip's selftest.cmd under Wine, whose
# first case is the README's sample tree and lines, and the tests zip's
# runtests.cmd, whole and beside each of its keys: each must pass. Built
# from the last commit's time (SOURCE_DATE_EPOCH), so the same commit gives
# the same bytes. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh release

SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
# A zip entry's DOS time is local time.
export TZ=UTC

rm -rf dist
mkdir dist
# CMake installs the zip's files (cmake/release.cmake), the exe stripped,
# each with its fixed permissions; zip stores them in the order installed,
# at the commit's time, and without their owner (-X), which CMake's own
# archive writers would record.
# zip_component PRESET COMPONENT NAME: the component's files, installed
# from the preset's build, as dist/NAME.zip.
zip_component() {
  local preset=$1 component=$2 name=$3
  local stage=build/$preset/release-$component
  rm -rf "$stage"
  cmake --install "build/$preset" --component "$component" --strip --prefix "$stage/$name" >/dev/null
  local files=() file
  # The manifest's last line has no line end.
  while IFS= read -r file || [ -n "$file" ]; do
    touch -d "@$SOURCE_DATE_EPOCH" "$file"
    file=${file#"$PWD/$stage/$name/"}
    files+=("$name/${file#./}")
  done <"build/$preset/install_manifest_$component.txt"
  touch -d "@$SOURCE_DATE_EPOCH" "$stage/$name"
  (cd "$stage" && zip -X -q -D "../../../dist/$name.zip" "${files[@]}")
}
for preset in windows-app windows-i686-app; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" >/dev/null
  zip_component "$preset" release "$(cat "build/$preset/release_name.txt")"
done
# The tests zip, from the build that holds the Windows suite: only the
# programs it ships are built, and its LICENSE, the regdel zips' own.
cmake --preset windows >/dev/null
cmake --build --preset windows --target regdel regdel_wine_tests regdelnode_at contract_tests measure_names \
  measure_ntstatus_map same_table zip_text >/dev/null
tests_name=$(cat build/windows/tests_release_name.txt)
zip_component windows tests "$tests_name"
(cd dist && sha256sum -- *.zip >SHA256SUMS && sha256sum -c --quiet SHA256SUMS)

export WINEPREFIX=$PWD/build/release-prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
unpacked=build/release-unpacked
status=0
for zip in dist/*.zip; do
  name=$(basename "$zip" .zip)
  if [ "$name" = "$tests_name" ]; then
    continue
  fi
  rm -rf "$unpacked"
  mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "../../$zip")
  case $name in
  *-win64) check=(x86_64-w64-mingw32-objdump amd64) ;;
  *) check=(i686-w64-mingw32-objdump x86) ;;
  esac
  exe=$unpacked/$name/regdel.exe
  version=${name#regdel-}
  # The exe as shipped, stripped, still carries its version and manifest.
  if ! report=$(sh tests/wine/check_executable.sh "${check[0]}" "$exe" "${version%-*}" "${check[1]}" LICENSE); then
    printf '%s: %s\n' "$name" "$report" >&2
    status=1
  fi
  # The zip's cases are the README's sample run (its tree, then its two
  # runs' lines), and the self-test, run as a user runs it from the
  # unzipped folder, has the exe print them on that tree: every case
  # passes, and it does not start beside a key of the user's.
  # Its README and LICENSE end their lines in CR LF, and the README links
  # to no file that the zip lacks and names the manifest's oldest Windows.
  if ! sh tests/wine/zip_text_test.sh "$unpacked/$name" app/regdel.manifest.in; then
    echo "$name: the zip's README or LICENSE is not as Windows should open it (above)" >&2
    status=1
  fi
  if ! sh tests/wine/readme_sample_test.sh README.md "$unpacked/$name/selftest"; then
    echo "$name: the README's sample is not the zip's self-test case (above)" >&2
    status=1
  elif sh tests/wine/selftest_test.sh "$unpacked/$name"; then
    echo "$name: regdel.exe prints the README's lines on its sample tree, and selftest.cmd passes every case"
  else
    echo "$name: selftest.cmd failed (above)" >&2
    status=1
  fi
done
# The tests zip's exe is the win64 zip's, so that its results are that
# exe's; its LICENSE ends its lines in CR LF; its runtests.cmd, run as a
# user runs it from the unzipped folder, passes every group that this
# platform can run, and does not start beside a key of the user's.
win64_exe=build/windows-app/release-release/$(cat build/windows-app/release_name.txt)/regdel.exe
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "../../dist/$tests_name.zip")
if ! sh tests/wine/zip_text_test.sh --tests "$unpacked/$tests_name"; then
  echo "$tests_name: the zip's LICENSE is not as Windows should open it (above)" >&2
  status=1
fi
if ! cmp -s "$win64_exe" "$unpacked/$tests_name/regdel.exe"; then
  echo "$tests_name: its regdel.exe is not the win64 zip's" >&2
  status=1
elif sh tests/wine/runtests_test.sh "$unpacked/$tests_name" full &&
  sh tests/wine/runtests_test.sh "$unpacked/$tests_name" refusal; then
  echo "$tests_name: runtests.cmd passes, and refuses to start beside each key it lists"
else
  echo "$tests_name: runtests.cmd failed (above)" >&2
  status=1
fi
wineserver -k 2>/dev/null || true
((status == 0))

echo "dist/SHA256SUMS:"
cat dist/SHA256SUMS
