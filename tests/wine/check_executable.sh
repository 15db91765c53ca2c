#!/bin/sh
# Looks inside a Windows build's regdel.exe with binutils' objdump for its
# target: the machine it is built for; its version resource (the versions
# of project(), the file names and the copyright line of LICENSE); its
# application manifest (asInvoker without uiAccess, the same version and
# architecture, the Windows versions it supports); that it imports only
# the operating system's own DLLs; and that the registry and ntdll functions
# it imports are exactly those the walk uses. Each fault names its field.
# Usage: check_executable.sh OBJDUMP regdel.exe VERSION amd64|x86 LICENSE
set -u
objdump=$1
exe=$2
version=$3
arch=$4
license=$5
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

headers=$("$objdump" -p "$exe") || {
  echo "cannot read $exe"
  exit 1
}

machine=$("$objdump" -f "$exe" | awk '/^architecture:/ { sub(/,$/, "", $2); print $2 }')
case $machine in
i386:x86-64) machine=amd64 ;;
i386) machine=x86 ;;
esac
[ "$machine" = "$arch" ] || fail "machine: $machine (want $arch)"

# Prints the bytes of resource TYPE, ID 1, found through its leaf's address
# and the .rsrc section's place in the file. Type entries are the least
# indented entries of objdump's listing of the resource directory.
resource() {
  leaf=$(printf '%s\n' "$headers" | awk -v want="$1" '
    /Resource Directory section/ { in_rsrc = 1; next }
    !in_rsrc { next }
    /Entry: ID:/ {
      match($0, /^[0-9a-f]+ +/); indent = RLENGTH
      if (type_indent == 0) type_indent = indent
      if (indent == type_indent) { type = ($4 == want ","); name = 0 }
      else if (type && !name) name = ($4 == "0x000001,")
    }
    type && name && /Leaf: Addr:/ { gsub(/,/, ""); print $4, $6; exit }')
  [ -n "$leaf" ] || return 1
  # shellcheck disable=SC2086 # two numbers, split on purpose
  set -- $leaf
  addr=$(($1))
  size=$(($2))
  # Columns of "objdump -h": index, name, size, VMA, LMA, file offset.
  section=$("$objdump" -h "$exe" | awk '$2 == ".rsrc" { print $4, $6 }')
  # shellcheck disable=SC2086 # two numbers, split on purpose
  set -- $section
  base=$(printf '%s\n' "$headers" | awk '/^ImageBase/ { print "0x" $2 }')
  dd if="$exe" bs=1 skip=$((0x$2 + addr - (0x$1 - base))) count="$size" 2>/dev/null
}

# The version resource (type 16, RT_VERSION). Its fixed part follows the
# signature 0xfeef04bd: structure version, then file and product versions
# as two 32-bit words each, major.minor and patch.build.
want_quad=$version.0
case $version in
*.*.*.*) want_quad=$version ;;
esac
fixed=$(resource 0x000010 | od -An -v -tx4 | tr -s ' \n' '  ' |
  awk '{ for (i = 1; i <= NF; i++) if ($i == "feef04bd") { print $(i + 2), $(i + 3), $(i + 4), $(i + 5); exit } }')
if [ -z "$fixed" ]; then
  fail "no version resource (type 16, ID 1)"
else
  quad() { printf '%d.%d.%d.%d' $((0x$1 >> 16)) $((0x$1 & 0xffff)) $((0x$2 >> 16)) $((0x$2 & 0xffff)); }
  # shellcheck disable=SC2086 # four words, split on purpose
  set -- $fixed
  [ "$(quad "$1" "$2")" = "$want_quad" ] || fail "version resource FILEVERSION: $(quad "$1" "$2") (want $want_quad)"
  [ "$(quad "$3" "$4")" = "$want_quad" ] || fail "version resource PRODUCTVERSION: $(quad "$3" "$4") (want $want_quad)"
fi

# Its strings, UTF-16: every run of printable units between two zero units,
# one a line, so that each key's value is the line after it. Other units
# (lengths and types) start a run afresh.
strings=$(resource 0x000010 | od -An -v -tu2 | awk '
  { for (i = 1; i <= NF; i++) {
      u = $i + 0
      if (u == 0) { if (run != "") print run; run = "" }
      else if (u < 32 || u > 126) run = ""
      else run = run sprintf("%c", u)
  } }')
value() { printf '%s\n' "$strings" | awk -v key="$1" 'found { print; exit } $0 == key { found = 1 }'; }
copyright=$(grep -m1 '^Copyright ' "$license") || fail "$license has no copyright line"
for field in "FileVersion=$version" "ProductVersion=$version" "OriginalFilename=regdel.exe" \
  "InternalName=regdel" "ProductName=regdel" "LegalCopyright=$copyright" "FileDescription="; do
  key=${field%%=*}
  want=${field#*=}
  got=$(value "$key")
  if [ -z "$got" ]; then
    fail "version resource $key: missing"
  elif [ -n "$want" ] && [ "$got" != "$want" ]; then
    fail "version resource $key: '$got' (want '$want')"
  fi
done

# The manifest (type 24, RT_MANIFEST).
manifest=$(resource 0x000018 | tr -d '\r' | tr '\n' ' ')
[ -n "$manifest" ] || fail "no manifest resource (type 24, ID 1)"
attribute() { printf '%s\n' "$1" | grep -o " $2=\"[^\"]*\"" | sed 's/.*="//; s/"$//'; }
element=$(printf '%s\n' "$manifest" | grep -o '<requestedExecutionLevel[^>]*>')
case $element in
*'level="asInvoker"'*) ;;
*) fail "manifest requestedExecutionLevel level: '$element' (want asInvoker)" ;;
esac
case $element in
*'uiAccess="false"'*) ;;
*) fail "manifest requestedExecutionLevel uiAccess: '$element' (want false)" ;;
esac
identity=$(printf '%s\n' "$manifest" | grep -o '<assemblyIdentity[^>]*>')
got=$(attribute "$identity" version)
[ "$got" = "$want_quad" ] || fail "manifest assemblyIdentity version: '$got' (want $want_quad)"
got=$(attribute "$identity" processorArchitecture)
[ "$got" = "$machine" ] || [ "$got" = "*" ] || fail "manifest assemblyIdentity processorArchitecture: '$got' (want $machine)"
for os in "Windows 7=35138b9a-5d96-4fbd-8e2d-a2440225f93a" "Windows 8=4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38" \
  "Windows 8.1=1f676c76-80e1-4239-95bb-83d0f6d0da78" "Windows 10/11=8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"; do
  case $manifest in
  *"<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">"*"<supportedOS Id=\"{${os#*=}}\"/>"*"</compatibility>"*) ;;
  *) fail "manifest compatibility supportedOS: no entry for ${os%%=*} ({${os#*=}})" ;;
  esac
done

dlls=$(printf '%s\n' "$headers" | awk '/DLL Name:/ { print toupper($3) }' | sort -u | tr '\n' ' ')
want_dlls="ADVAPI32.DLL KERNEL32.DLL MSVCRT.DLL NTDLL.DLL "
if [ "$dlls" != "$want_dlls" ]; then
  fail "imports DLLs: $dlls(want $want_dlls)"
fi

# Every imported Reg* function, and every function from ntdll, each with the
# DLL it comes from: the key's delete through its handle is ntdll's alone.
registry=$(printf '%s\n' "$headers" | awk '
  /DLL Name:/ { dll = toupper($3) }
  dll != "" && NF == 3 && $1 ~ /^[0-9a-f]+$/ && ($3 ~ /^Reg/ || dll == "NTDLL.DLL") { print dll ":" $3 }' |
  sort | tr '\n' ' ')
want="ADVAPI32.DLL:RegCloseKey ADVAPI32.DLL:RegEnumKeyExW ADVAPI32.DLL:RegOpenKeyExW ADVAPI32.DLL:RegQueryValueExW \
NTDLL.DLL:NtDeleteKey NTDLL.DLL:RtlNtStatusToDosError "
if [ "$registry" != "$want" ]; then
  fail "registry and ntdll imports: $registry(want $want)"
fi

[ $status -eq 0 ] && echo "machine $machine; version $version ($want_quad); manifest: $element, $identity; DLLs: $dlls; registry and ntdll: $registry"
exit $status
