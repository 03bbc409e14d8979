#!/bin/bash
# Installs what building needs, builds everything three ways and runs every
# test: the native build (with the portable compiler's tests on a real Zig,
# fetched from the npm registry), the native build under AddressSanitizer and
# UndefinedBehaviorSanitizer (unit tests and the disc fuzzers), and the Windows
# build under Wine. Build folders go under build/ (override with DM_BUILD_ROOT).
#
#   tools/test-all.sh            everything
#   tools/test-all.sh native     only the native build and its tests
#   (other single parts: sanitize, windows)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
builds="${DM_BUILD_ROOT:-$root/build}"
jobs="${DM_JOBS:-$(nproc)}"
parts="${*:-native sanitize windows}"
summary=()
passed=0
failed=0

"$root/tools/install-deps.sh"

configure_and_build() { # folder, cmake arguments...
  local folder="$1"; shift
  cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDM_WERROR=ON "$@" > "$folder.configure.log" 2>&1 \
    || { cat "$folder.configure.log"; return 1; }
  ninja -C "$folder" -j "$jobs"
}

run_ctest() { # name, folder, ctest arguments...
  local name="$1" folder="$2"; shift 2
  local log="$folder.ctest.log" status=0
  (cd "$folder" && ctest --output-on-failure -j "$jobs" "$@") 2>&1 | tee "$log" || status=$?
  local line total failures
  line="$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1 || true)"
  total="$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")"
  failures="$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")"
  if [ -z "$line" ]; then total=0; failures=1; fi
  passed=$((passed + total - failures))
  failed=$((failed + failures))
  # ctest lists the failed tests after "The following tests FAILED:", one a
  # line as "  12 - name (Failed)"; the summary names them.
  local names
  names="$(sed -n '/The following tests FAILED:/,$p' "$log" | sed -nE 's/^[[:space:]]*[0-9]+ - ([^ ]+) .*/\1/p' | paste -sd ' ' -)"
  # ctest can fail with every test passed (a test it could not start); say so.
  if [ "$status" -ne 0 ] && [ "$failures" -eq 0 ]; then
    failures=1; failed=$((failed + 1)); names="ctest exited $status"
  fi
  summary+=("$name: $((total - failures)) passed, $failures failed${names:+ ($names)}")
  return $status
}

build_failed() { # part
  summary+=("$1: build failed")
  failed=$((failed + 1))
  status=1
}

status=0
mkdir -p "$builds"
for part in $parts; do
  echo "=== $part"
  case "$part" in
    native)
      # A real Zig for the portable compiler's tests, fetched once into the build
      # folder. Its cache of the C and C++ libraries it builds for each target
      # (minutes of work) outlives the clone, in the user's cache.
      "$root/tools/fetch-test-zig.sh" "$builds/zig-test" || { build_failed native; continue; }
      export DM_TEST_ZIG_CACHE="${DM_TEST_ZIG_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/duskmere-tests/zig-cache}"
      # The release test builds its programs (tests off) where tools/demo.sh
      # builds them, so that a CI run compiles them once.
      configure_and_build "$builds/native" -DDM_TEST_ZIG_FOLDER="$builds/zig-test" \
        -DDM_RELEASE_TEST_BUILD="$builds/release" || { build_failed native; continue; }
      run_ctest native "$builds/native" || status=1
      ;;
    sanitize)
      # GCC's sanitizer instrumentation brings false maybe-uninitialized warnings
      # inside the standard library; the other two builds hold the line on warnings.
      configure_and_build "$builds/sanitize" -DDM_SANITIZE=ON -DDM_WERROR=OFF -DDM_INTEGRATION_TESTS=OFF || { build_failed sanitize; continue; }
      ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        run_ctest sanitize "$builds/sanitize" -L unit || status=1
      # The fuzzers' own lines (a failed input in base64, then the verdict)
      # join the summary.
      "$root/tools/run-fuzzers.sh" "${DM_FUZZ_SECONDS:-60}" 2>&1 | tee "$builds/fuzzers.log" || { status=1; failed=$((failed + 1)); }
      summary+=("$(grep -E '^fuzzers: ' "$builds/fuzzers.log" || echo "fuzzers: failed to build or to finish (see the output above)")")
      ;;
    windows)
      configure_and_build "$builds/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        || { build_failed windows; continue; }
      DM_WINEPREFIX="$builds/windows/wineprefix" run_ctest windows "$builds/windows" -j 1 || status=1
      ;;
    *) echo "unknown part: $part" >&2; exit 2 ;;
  esac
done

echo
printf '%s\n' "${summary[@]}"
echo "$passed passed, $failed failed"
exit $status
