#!/bin/sh
# Builds the libFuzzer targets of the disc reader and of the game's readers
# of its installation folder with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for SECONDS seconds (default 60):
#   gdi_fuzz               the .gdi table parser and the reads of the tables it accepts
#   index_fuzz             the ISO 9660 walk (buildDiscIndex) over a disc in memory
#   game_controls_fuzz     controles.txt
#   game_settings_fuzz     configuracoes.toml
#   game_installation_fuzz instalacao.toml
#   game_disc_index_fuzz   data/disc.index
# Seeds come from real discs made with genisoimage and from the files the
# game and the builder write. Work goes to build-fuzz/ in the repository (or
# $DM_FUZZ_DIR); a crash or hang leaves its input there and makes the script fail.
#   tools/run-fuzzers.sh [SECONDS]
set -eu
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
work="${DM_FUZZ_DIR:-$root/build-fuzz}"
game_targets="game_controls game_settings game_installation game_disc_index"
mkdir -p "$work/gdi-corpus" "$work/index-corpus" "$work/objects"
for target in $game_targets; do mkdir -p "$work/$target-corpus"; done

cxx="${CXX_FUZZ:-clang++}"
flags="-std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -I$root"
sources="disc_drive disc_index disc_platform disc_platform_posix gdi_disc iso9660 sha256 sha256_x86"
objects=""
for s in $sources; do
  $cxx $flags -c "$root/builder/disc/$s.cpp" -o "$work/objects/$s.o"
  objects="$objects $work/objects/$s.o"
done
# The disc code writes through the builder's checked file writer.
for s in port/text_encoding port/open_file_posix file_output; do
  $cxx $flags -c "$root/builder/$s.cpp" -o "$work/objects/$(basename "$s").o"
  objects="$objects $work/objects/$(basename "$s").o"
done
for target in gdi_fuzz index_fuzz; do
  $cxx $flags -fsanitize=fuzzer "$root/builder/disc/fuzz/$target.cpp" $objects -o "$work/$target"
done

# The game's readers, from the kit's sources as the released game builds them.
game_flags="$flags -I$root/kit"
game_objects=""
for s in controls disc_index disc_paths fault host_files_posix pad_input saves settings text_file; do
  $cxx $game_flags -c "$root/kit/game/$s.cpp" -o "$work/objects/game_$s.o"
  game_objects="$game_objects $work/objects/game_$s.o"
done
for target in $game_targets; do
  $cxx $game_flags -fsanitize=fuzzer "$root/tests/game/fuzz/${target#game_}_fuzz.cpp" $game_objects \
    -o "$work/${target}_fuzz"
done
$cxx $game_flags "$root/tests/game/fuzz/write_seeds.cpp" "$root/tests/support/game/game_folder.cpp" $game_objects \
  "$work/objects/disc_index.o" "$work/objects/file_output.o" "$work/objects/open_file_posix.o" \
  "$work/objects/text_encoding.o" -o "$work/write_seeds"

# Seeds: tables as make-gdi.py writes them, and the descriptor area and
# directories of a real ISO 9660 image.
printf '3\n1 0 4 2352 t1.bin 0\n2 450 0 2352 t2.raw 0\n3 45000 4 2048 t3.bin 0\n' > "$work/gdi-corpus/seed1"
printf '2\r\n1 0 4 2048 "a b.bin" 0\r\n2 44999 4 2352 t1.bin 2352\r\n' > "$work/gdi-corpus/seed2"
seed="$work/seed-files"
rm -rf "$seed" && mkdir -p "$seed/SUB/DEEP"
printf 'HELLO' > "$seed/A"; printf 'x' > "$seed/SUB/B.TXT"; : > "$seed/SUB/DEEP/EMPTY"
genisoimage -quiet -J -C 0,45000 -o "$work/seed.iso" "$seed" 2>/dev/null
dd if="$work/seed.iso" of="$work/index-corpus/seed1" bs=2048 skip=16 count=16 status=none
# The commented defaults the game writes when a file is missing, a small
# installed game's disc.index, and instalacao.toml as the builder writes it
# for each choice (line feeds, and carriage returns as on Windows).
"$work/write_seeds" "$work/game_controls-corpus" "$work/game_settings-corpus" "$work/game_disc_index-corpus"
for where in instalacao documentos; do
  printf '# Duskmere: onde ficam os saves. "instalacao" = pasta save do jogo;\n# "documentos" = ~/.local/share/Vellport/Duskmere/saves.\nsaves = "%s"\n' \
    "$where" > "$work/game_installation-corpus/seed-$where"
  sed 's/$/\r/' "$work/game_installation-corpus/seed-$where" > "$work/game_installation-corpus/seed-$where-crlf"
done

# Each target that finds a crash, a hang or a leak is named on the last line,
# which the test run repeats in its summary.
failed=""
ran=0
run_target() { # name, libFuzzer arguments...
  name="$1"; shift
  ran=$((ran + 1))
  "$work/$name" "$@" || failed="$failed $name"
}
# A small input that failed is shown in base64, so that a machine's output
# alone is enough to reproduce it.
show_inputs() {
  for input in "$work"/*-crash-* "$work"/*-leak-* "$work"/*-timeout-* "$work"/*-oom-* "$work"/*-slow-unit-*; do
    [ -f "$input" ] || continue
    if [ "$(wc -c < "$input")" -le 512 ]; then
      echo "fuzzers: $(basename "$input"): $(base64 -w0 < "$input")"
    else
      echo "fuzzers: $(basename "$input"): $(wc -c < "$input") bytes"
    fi
  done
}
run_target gdi_fuzz -max_total_time="$seconds" -max_len=4096 -artifact_prefix="$work/gdi-" \
  "$work/gdi-corpus"
run_target index_fuzz -max_total_time="$seconds" -max_len=65536 -artifact_prefix="$work/index-" \
  "$work/index-corpus"
# A text file is read whole; 64 KiB is well past any the player keeps. A
# disc.index holds a 2 KiB sector per captured sector, so it gets more room.
for target in $game_targets; do
  max_len=65536
  [ "$target" = game_disc_index ] && max_len=262144
  run_target "${target}_fuzz" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -artifact_prefix="$work/$target-" "$work/$target-corpus"
done
if [ -n "$failed" ]; then
  show_inputs
  echo "fuzzers: failed:$failed (inputs in $work)"
  exit 1
fi
echo "fuzzers: $ran ran clean for $seconds s each"
