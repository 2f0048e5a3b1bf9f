#!/usr/bin/env bash
# usage: check_exports.sh LIBRARY LIST
# Compares the operations that the library exports with the list, which has a line for each overload.
set -euo pipefail
export LC_ALL=C

nm --dynamic --defined-only --demangle "$1" |
    sed -n 's/^[0-9a-f]* T //p' | grep -v 'thunk to ' | sort -u |
    sed -e 's/(.*//' -e 's/\[abi:cxx11\]//' -e 's/^VrelDataSharing:://' | sort |
    diff -u "$2" -
