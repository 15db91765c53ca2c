#!/bin/sh
# The texts of a release folder as a Windows user opens them: README.md and
# LICENSE end every line in CR LF, and no Markdown link or image of the
# README names a file that the folder lacks (a web address or a link
# within the README is not a file); and, given the exe's manifest source
# (app/regdel.manifest.in), the README names as the oldest Windows the one
# whose comment precedes the manifest's first supportedOS. Fails naming
# each line and link. With --tests, FOLDER is the tests zip's, whose only
# such text is LICENSE: it ends every line in CR LF too.
# Usage: zip_text_test.sh FOLDER [MANIFEST]
#        zip_text_test.sh --tests FOLDER
set -u
texts='README.md LICENSE'
if [ "$1" = --tests ]; then
  texts=LICENSE
  shift
fi
folder=$1
manifest=${2:-}
status=0
for text in $texts; do
  if [ ! -f "$folder/$text" ]; then
    echo "FAIL: no $text in $folder"
    status=1
    continue
  fi
  bare=$(awk '!/\r$/ { print FNR": "$0 }' "$folder/$text")
  if [ -n "$bare" ] || [ "$(tail -c 1 "$folder/$text" | od -An -c | tr -d ' ')" != '\n' ]; then
    echo "FAIL: $text has lines that do not end in CR LF:"
    printf '%s\n' "$bare" | head -n 5
    status=1
  fi
done
[ "$texts" = LICENSE ] && exit "$status"
[ -f "$folder/README.md" ] || exit 1
tr -d '\r' <"$folder/README.md" | grep -o '\]([^)]*)' | sed 's/^](//; s/)$//; s/#.*//' | sort -u |
  while IFS= read -r target; do
    case $target in '' | *:*) continue ;; esac
    [ -e "$folder/$target" ] || echo "$target"
  done >"$folder.missing"
if [ -s "$folder.missing" ]; then
  echo "FAIL: README.md links to files that are not in $folder:"
  cat "$folder.missing"
  status=1
fi
rm -f "$folder.missing"
if [ -n "$manifest" ]; then
  oldest=$(awk '/<!--/ { sub(/.*<!-- */, ""); sub(/ *-->.*/, ""); name = $0 } /<supportedOS/ { print name; exit }' "$manifest")
  if [ -z "$oldest" ] || ! tr -d '\r' <"$folder/README.md" | tr '\n' ' ' | grep -q "declares $oldest as the oldest"; then
    echo "FAIL: README.md does not say that the manifest declares ${oldest:-(none found)} as the oldest Windows"
    status=1
  fi
fi
exit "$status"
