#!/usr/bin/env bash
# Configuring for the tests on a machine without GoogleTest fails, and the last lines it prints
# say what to install: the test command must not end in an empty run that looks like a pass.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

status=0
output=$(cmake -S "$source" -B "$scratch/build" -DBUILD_TESTING=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "configured for tests without GoogleTest: $output"
tail -n 6 <<<"$output" | grep -q 'libgtest-dev' || fail "the last lines do not name libgtest-dev: $output"

# Without tests asked for, the program still configures without GoogleTest.
cmake -S "$source" -B "$scratch/plain" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null 2>&1 ||
    fail "a plain configure needs GoogleTest"
echo "PASS"
