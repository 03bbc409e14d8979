#!/bin/sh
# The player's wait, measured through the real pipeline: dm-builder turns a
# disc holding a large boot file of real SH-4 code (samples/large, compiled
# C) into an installed game that passed its own --verify, once per compiler,
# from empty user cache folders.
#
# It builds the large program and its disc (samples/large/build.sh), then a
# dm-builder whose edition check accepts that boot file (its own build
# folder, DM_EDITION_BOOT_SIZE and DM_EDITION_BOOT_SHA256 set, no tests), and
# runs it with each compiler:
#   g++, clang++  the system compiler (CXX), the user cache empty
#   zig           the portable compiler (--compilador-portatil) with a real
#                 Zig (tools/fetch-test-zig.sh; the folder laid out as the
#                 builder leaves it, so no download is timed): first with
#                 Zig's own cache empty (its first-use build of its C and C++
#                 libraries counts), then again with that cache kept
# Every compiler process of the kit's build runs under /usr/bin/time, put
# there as CMake's compiler launcher (CMAKE_CXX_COMPILER_LAUNCHER in the
# environment, which CMake reads when it configures a new build folder). For
# each run it prints the wall time from start to installed game, each step's
# wall time (from the builder's "== <step>" lines), the CPU time of each
# part (its unit, and its stop unit when the kit builds from the specified
# files), the CPU time of all compiler processes (the units of every word's
# text, a fast form's stop path, apart) and the peak memory of any one, and
# whether the installed game's report
# matches the one qemu-sh4 gives for the same program.
#
# Usage: bench/build-pipeline/run.sh [WORK]
#   WORK        folder for everything it builds (default build/bench-pipeline);
#               the builder's build folder (WORK/builder) and the disc
#               (WORK/disc-<size>-<seed>) are kept for the next run (remove
#               the disc's folder after changing samples/large)
# Environment:
#   SIZE        the boot file's .text in KiB (default 1024; 64 for a quick check)
#   SEED        the large program's seed (default 1)
#   COMPILERS   any of g++, clang++, zig (default "g++ clang++ zig"; empty:
#               none, for the differential check alone)
#   JOBS        compiler processes at once (CMAKE_BUILD_PARALLEL_LEVEL; default
#               unset: Ninja's own choice, as players get)
#   ZIG_FOLDER  where tools/fetch-test-zig.sh puts the real Zig (default
#               build/zig-test; fetched when missing)
#   DIFF        1: first compare the large test program under qemu-sh4 with its
#               recompiled build (tests/sh4/build-recompiled.sh with DIFF_CXX,
#               default clang++, at SH4_LEVEL, default the players' level)
set -eu
if [ $# -gt 1 ]; then
  echo "usage: $0 [WORK]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$root/build/bench-pipeline}
size=${SIZE:-1024}
seed=${SEED:-1}
compilers=${COMPILERS-g++ clang++ zig}
zig_folder=${ZIG_FOLDER:-$root/build/zig-test}
for c in $compilers; do
  case $c in g++|clang++|zig) ;; *) echo "$0: COMPILERS takes g++, clang++ and zig, not $c" >&2; exit 2 ;; esac
done
for tool in cmake ninja qemu-sh4 python3 /usr/bin/time; do
  command -v "$tool" > /dev/null 2>&1 || { echo "$0: $tool not found (tools/install-deps.sh installs it)" >&2; exit 2; }
done
mkdir -p "$work"
work=$(cd "$work" && pwd)

# --- the disc ---
disc=$work/disc-$size-$seed
if ! grep -qx "size_kib $size" "$disc/info.txt" 2> /dev/null; then
  echo "building the large program (.text $size KiB, seed $seed)"
  "$root/samples/large/build.sh" --size "$size" --seed "$seed" "$disc" > "$work/disc-build.log" 2>&1 ||
    { tail -n 20 "$work/disc-build.log" >&2; echo "$0: samples/large/build.sh failed" >&2; exit 1; }
fi
boot_size=$(awk '$1 == "boot_size" { print $2 }' "$disc/info.txt")
boot_sha256=$(awk '$1 == "boot_sha256" { print $2 }' "$disc/info.txt")
echo "disc: $disc/large.gdi ($(awk '$1 == "functions" { print $2 }' "$disc/info.txt") functions," \
  ".text $(awk '$1 == "text" { print $2 }' "$disc/info.txt") bytes, 1ST_READ.BIN $boot_size bytes)"

# --- the builder, accepting that boot file ---
builder=$work/builder
echo "building dm-builder and dm-recomp for that edition ($builder)"
cmake -S "$root" -B "$builder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDM_BUILD_TESTS=OFF \
  -DDM_EDITION_BOOT_SIZE="$boot_size" -DDM_EDITION_BOOT_SHA256="$boot_sha256" > "$work/builder-configure.log" 2>&1 ||
  { tail -n 20 "$work/builder-configure.log" >&2; echo "$0: configuring the builder failed" >&2; exit 1; }
ninja -C "$builder" dm-builder dm-recomp > "$work/builder-build.log" 2>&1 ||
  { tail -n 20 "$work/builder-build.log" >&2; echo "$0: building the builder failed" >&2; exit 1; }
recomp=$builder/translator/sh4/dm-recomp

# --- the differential check of the program itself ---
qemu_report=$work/qemu-$size-$seed.txt
qemu-sh4 "$disc/large-test.elf" > "$qemu_report"
if [ "${DIFF:-0}" = 1 ]; then
  echo "differential check: qemu-sh4 against the recompiled test program (${DIFF_CXX:-clang++})"
  start=$(date +%s.%N)
  DM_RECOMP=$recomp CXX=${DIFF_CXX:-clang++} "$root/tests/sh4/build-recompiled.sh" "$disc/large-test.elf" \
    "$work/diff" > "$work/diff.log" 2>&1 || { tail -n 20 "$work/diff.log" >&2; echo "$0: the recompiled build failed" >&2; exit 1; }
  status=0
  "$work/diff/program" "$disc/large-test.elf" > "$work/diff/recompiled.txt" || status=$?
  if [ "$status" -eq 0 ] && cmp -s "$qemu_report" "$work/diff/recompiled.txt"; then
    echo "  same output ($(wc -l < "$qemu_report") lines, $(tail -n 1 "$qemu_report")) and exit code 0;" \
      "built in $(awk "BEGIN { printf \"%.0f\", $(date +%s.%N) - $start }") s"
  else
    echo "  DIFFERENT (exit code $status):" >&2
    diff "$qemu_report" "$work/diff/recompiled.txt" | head -n 20 >&2
    exit 1
  fi
fi

# --- the compiler launcher ---
# /usr/bin/time appends "elapsed user system peak-KiB source" per process.
cat > "$work/timed.sh" << 'SH'
#!/bin/sh
# The source it compiles; a link is named by what it writes.
source=- output=- next=
for a in "$@"; do
  [ "$next" = o ] && output=$a
  next=
  case $a in *.cpp|*.c|*.cxx|*.hxx) source=$a ;; -o) next=o ;; esac
done
[ "$source" = - ] && [ "$output" != - ] && source=link:$(basename "$output")
exec /usr/bin/time -a -o "$DM_BENCH_LOG" -f "%e %U %S %M $source" "$@"
SH
chmod +x "$work/timed.sh"

# --- the portable compiler's folder, complete as the builder leaves it ---
if echo " $compilers " | grep -q " zig "; then
  "$root/tools/fetch-test-zig.sh" "$zig_folder" > /dev/null
  label=$(sed -n 's/.*portableVersionLabel = "\(.*\)";/\1/p' "$root/builder/toolchain/portable_compiler.hpp")
  folder=$work/compiler/compilador/$label
  rm -rf "$work/compiler"
  mkdir -p "$folder/zig" "$folder/cmake/bin" "$folder/bin"
  for entry in "$zig_folder"/zig/*; do
    [ "$(basename "$entry")" = zig-cache ] || ln -s "$entry" "$folder/zig/"
  done
  printf '#!/bin/sh\nexec %s "$@"\n' "$(command -v cmake)" > "$folder/cmake/bin/cmake"
  ln -s "$(command -v ninja)" "$folder/ninja"
  # shellcheck disable=SC2016 # the wrappers expand their own $0 and $@
  for tool in ar ranlib; do
    printf '#!/bin/sh\nexec "$(dirname "$0")/../zig/zig" %s "$@"\n' "$tool" > "$folder/bin/dm-$tool"
  done
  chmod +x "$folder/cmake/bin/cmake" "$folder/bin/dm-ar" "$folder/bin/dm-ranlib"
  # The toolchain and rules files are the builder's own text, written by the
  # helper the tests use, compiled here against this builder's libraries.
  ninja -C "$builder" dm_toolchain dm_disc dm_builder_base > /dev/null
  c++ -std=c++20 -O1 -I"$root" -I"$builder/generated" "$root/tests/support/toolchain/portable_toolchain_text.cpp" \
    -Wl,--start-group "$builder/builder/toolchain/libdm_toolchain.a" "$builder/builder/disc/libdm_disc.a" \
    "$builder/builder/libdm_builder_base.a" -Wl,--end-group -lcurl -o "$work/portable_toolchain_text"
  "$work/portable_toolchain_text" linux "$folder"
  echo "$label" > "$folder/VERSAO.txt"
fi

# once NAME [dm-builder options]: one build from an empty user cache into a
# new output folder, with the system compiler $cxx when it is set; the
# builder's lines, time-stamped, go to NAME.log and the launcher's to
# NAME.time.
once() {
  name=$1
  shift
  rm -rf "$work/out-$name" "$work/cache-$name"
  : > "$work/$name.time"
  start=$(date +%s.%N)
  # shellcheck disable=SC2086 # JOBS is one number or nothing
  env XDG_CACHE_HOME="$work/cache-$name" DM_BUILDER_CACHE="$work/compiler" \
    ZIG_GLOBAL_CACHE_DIR="$work/zig-cache" ZIG_LOCAL_CACHE_DIR="$work/zig-cache" \
    CMAKE_CXX_COMPILER_LAUNCHER="$work/timed.sh" CMAKE_C_COMPILER_LAUNCHER="$work/timed.sh" \
    DM_BENCH_LOG="$work/$name.time" ${JOBS:+CMAKE_BUILD_PARALLEL_LEVEL=$JOBS} ${cxx:+CXX=$cxx} \
    "$builder/console/dm-builder" --disc "$disc/large.gdi" --out "$work/out-$name" --kit "$root/kit" \
    --recomp "$recomp" "$@" 2>&1 | python3 -u -c '
import sys, time
# Seconds since the shell started the builder: on a loaded machine Python
# may start after the builder has written its first steps.
start = float(sys.argv[1])
for line in sys.stdin:
    sys.stdout.write("%.3f %s" % (time.time() - start, line))
sys.stdout.write("%.3f == (end)\n" % (time.time() - start))
' "$start" > "$work/$name.log"
  wall=$(awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $start }")
  if ! grep -q "== done" "$work/$name.log"; then
    echo "$name: the build did not finish; its last lines:" >&2
    tail -n 20 "$work/$name.log" >&2
    return 1
  fi
  report "$name"
}

# report NAME: the figures of one run ($wall: its wall seconds).
report() {
  name=$1
  echo "$name: $wall s wall to an installed, verified game"
  awk '$2 == "==" { if (step != "") printf "%s %.1f s, ", step, $1 - at; step = $3; at = $1 }
       END { print "" }' "$work/$name.log" | sed 's/, $//; s/^/  steps: /'
  awk '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
      return n ? (n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2) : 0
    }
    {
      cpu = $2 + $3; all += cpu; if ($4 > peak) { peak = $4; peaksource = $5 }
      if ($5 ~ /part_[0-9]+_unit\.cpp$/) { k = $5; sub(/.*part_/, "", k); sub(/_unit.*/, "", k); unit[k] = cpu; if ($4 > unitpeak) unitpeak = $4 }
      else if ($5 ~ /part_[0-9]+_stops\.cpp$/) { k = $5; sub(/.*part_/, "", k); sub(/_stops.*/, "", k); stops[k] = cpu }
      else if ($5 ~ /words(_[0-9]+)?_unit\.cpp$/) { words += cpu; if ($4 > wordspeak) wordspeak = $4 }
      else other += cpu
    }
    END {
      for (k in unit) { n++; u[n] = unit[k]; s[n] = stops[k]; p[n] = unit[k] + stops[k]; us += unit[k]; ss += stops[k]; if (unit[k] + stops[k] > most) most = unit[k] + stops[k] }
      printf "  parts: %d; CPU per part %.1f s median, %.1f s mean, %.1f s most (unit %.1f s median", n, median(p, n), n ? (us + ss) / n : 0, most, median(u, n)
      if (ss > 0) printf ", stop unit %.1f s median", median(s, n)
      printf ")\n  CPU of all compiler processes %.0f s (units %.0f s", all, us
      if (ss > 0) printf ", stop units %.0f s", ss
      if (words > 0) printf ", every word'"'"'s text %.0f s", words
      printf ", the rest %.0f s); peak memory %.0f MiB (%s), %.0f MiB for a unit", other, peak / 1024, peaksource, unitpeak / 1024
      if (words > 0) printf ", %.0f MiB for a word unit", wordspeak / 1024
      printf "\n"
    }' "$work/$name.time"
  # The installed game against qemu-sh4: the same program, so the same report.
  game=$work/out-$name/Duskmere/Duskmere
  if "$game" --verify --mute > "$work/$name.game.txt" 2> "$work/$name.game.err" &&
    grep -E "^(group|walk|checksum) " "$work/$name.game.txt" | cmp -s - "$qemu_report"; then
    echo "  the installed game's report matches qemu-sh4's ($(tail -n 1 "$qemu_report"))"
  else
    echo "  the installed game's report DIFFERS from qemu-sh4's (see $work/$name.game.txt)"
  fi
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; jobs: ${JOBS:-Ninja default}"
failed=0
for c in $compilers; do
  case $c in
    zig)
      rm -rf "$work/zig-cache"
      cxx=
      once zig-cold --compilador-portatil || failed=1
      once zig-warm --compilador-portatil || failed=1
      ;;
    *) cxx=$c; once "$c" || failed=1 ;;
  esac
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$failed"
