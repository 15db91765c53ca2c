#!/bin/sh
# Checks the filter of no_alloc.sh on the names each kind of target gives an
# allocation function: 64-bit and 32-bit, direct and imported, C and C++.
# Each case is one undefined name, served by a stand-in for nm.
# Usage: no_alloc_test.sh path/to/no_alloc.sh
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2016 # "$2" is the stand-in's own argument
printf '#!/bin/sh\ncat "$2"\n' >"$work/nm"
chmod +x "$work/nm"
status=0

# expect NAME: the check must fail (found) or pass (clean) on NAME.
expect() {
  printf '                 U %s\n' "$2" >"$work/lib"
  if sh "$check" "$work/nm" "$work/lib" >/dev/null; then got=clean; else got=found; fi
  if [ "$got" != "$1" ]; then
    echo "FAIL: $2: want $1, got $got"
    status=1
  fi
}

expect found malloc
expect found _malloc
expect found __imp_malloc
expect found __imp__malloc
expect found free
expect found _free
expect found _wcsdup
expect found __wcsdup
expect found HeapAlloc
expect found __imp_HeapAlloc
expect found __imp__HeapAlloc@12
expect found _Znwm
expect found __Znwj
expect found _ZnamRKSt9nothrow_t
expect found __cxa_allocate_exception
expect found ___cxa_allocate_exception
expect clean wprintf
expect clean _wprintf
expect clean __imp_RegDeleteKeyW
expect clean __imp__RegDeleteKeyW@8
expect clean mallocx
expect clean __malloc
expect clean _ZN6regdel4WalkEv

# Given no file, it has checked nothing, and must not pass.
if sh "$check" "$work/nm" >/dev/null; then
  echo "FAIL: no file: want found, got clean"
  status=1
fi

[ $status -eq 0 ] && echo "the allocation check finds every spelling and nothing else"
exit $status
