#!/bin/sh
# Fails if any of the given objects or libraries refers to an allocation
# function, naming the file and the function: product code must work on
# fixed buffers alone. Fails too when it is given no file, which checks
# nothing.
# Usage: no_alloc.sh NM FILE...
set -u
nm=$1
shift
if [ $# -eq 0 ]; then
  echo "no object to check"
  exit 1
fi
pattern='^_?(malloc|calloc|realloc|free|aligned_alloc|posix_memalign|memalign|valloc|pvalloc|strdup|strndup|wcsdup|_wcsdup|_malloca|_aligned_malloc|HeapAlloc|LocalAlloc|GlobalAlloc|VirtualAlloc|CoTaskMemAlloc|_Zn[wa].*|__cxa_allocate_exception)$'
status=0
for lib in "$@"; do
  if ! symbols=$("$nm" -u "$lib" 2>&1); then
    echo "cannot read $lib: $symbols"
    status=1
    continue
  fi
  # Less the import prefix and a stdcall suffix; a name counts with or
  # without the one leading underscore that 32-bit Windows targets add
  # (_malloc, __imp__HeapAlloc@12).
  found=$(printf '%s\n' "$symbols" | awk '{print $NF}' | sed -e 's/^__imp_//' -e 's/@[0-9]*$//' | grep -E "$pattern")
  if [ -n "$found" ]; then
    echo "$lib refers to allocation functions:"
    echo "$found"
    status=1
  fi
done
[ $status -eq 0 ] && echo "no allocation function referenced by: $*"
exit $status
