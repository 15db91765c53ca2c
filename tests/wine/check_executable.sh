#!/bin/sh
# Looks inside regdel.exe: its application manifest asks for asInvoker
# without uiAccess, it imports only the operating system's own DLLs, and the
# registry and ntdll functions it imports are exactly those the walk uses.
# Usage: check_executable.sh OBJDUMP regdel.exe
set -u
objdump=$1
exe=$2
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

headers=$("$objdump" -p "$exe") || {
  echo "cannot read $exe"
  exit 1
}

# The manifest: resource type 24 (RT_MANIFEST), ID 1; its bytes are found
# through the leaf's address and the .rsrc section's place in the file.
leaf=$(printf '%s\n' "$headers" | awk '
  /Resource Directory section/ { in_rsrc = 1 }
  in_rsrc && /Entry: ID: 0x000018/ { type = 1 }
  in_rsrc && type && /Entry: ID: 0x000001/ { name = 1 }
  in_rsrc && type && name && /Leaf: Addr:/ {
    gsub(/,/, ""); print $4, $6; exit
  }')
if [ -z "$leaf" ]; then
  fail "no manifest resource (type 24, ID 1)"
  manifest=
else
  # shellcheck disable=SC2086 # two numbers, split on purpose
  set -- $leaf
  addr=$(($1))
  size=$(($2))
  # Columns of "objdump -h": index, name, size, VMA, LMA, file offset.
  section=$("$objdump" -h "$exe" | awk '$2 == ".rsrc" { print $4, $6 }')
  # shellcheck disable=SC2086 # two numbers, split on purpose
  set -- $section
  offset=$((0x$2 + addr - (0x$1 - $(printf '%s\n' "$headers" | awk '/^ImageBase/ { print "0x" $2 }'))))
  manifest=$(dd if="$exe" bs=1 skip="$offset" count="$size" 2>/dev/null | tr -d '\r')
fi
element=$(printf '%s\n' "$manifest" | tr '\n' ' ' | grep -o '<requestedExecutionLevel[^>]*>')
case $element in
*'level="asInvoker"'*) ;;
*) fail "manifest does not request level asInvoker: '$element'" ;;
esac
case $element in
*'uiAccess="false"'*) ;;
*) fail "manifest does not set uiAccess false: '$element'" ;;
esac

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

[ $status -eq 0 ] && echo "manifest: $element; DLLs: $dlls; registry and ntdll: $registry"
exit $status
