#!/bin/bash
# Makes the packages a player downloads:
#   Duskmere-Recompiler-VERSION-win64.zip         Duskmere-Recompiler.exe, dm-builder.exe,
#                                                 dm-recomp.exe, kit/, LEIA-ME.txt, README.txt, licenses/
#   Duskmere-Recompiler-VERSION-linux-x86_64.tar.gz  the same without the window builder
# Each unpacks to one folder of the same name; the programs find kit/ and the
# translator beside themselves. chdman.exe is not shipped: there is no Windows
# build of it here, so .chd images need one placed beside the programs (the
# window builder says so when it is missing).
#
#   tools/make-release.sh [--out DIR] [--version V] [--only windows|linux]
#                         [--windows-build DIR] [--linux-build DIR] [--no-build]
#
# Without a build folder, Release builds go to build/release-win64 and
# build/release-linux. --no-build packs what the build folders already hold.
# A build folder configured with the tests on is refused: its programs carry
# the test hooks. The packed kit leaves out the kit's tests (*_test.*).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build/release"
version="${DM_VERSION:-}"
only=""
windows_build="$root/build/release-win64"
linux_build="$root/build/release-linux"
build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="$2"; shift 2 ;;
    --version) version="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    --windows-build) windows_build="$2"; shift 2 ;;
    --linux-build) linux_build="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    *) echo "usage: $0 [--out DIR] [--version V] [--only windows|linux] [--windows-build DIR] [--linux-build DIR] [--no-build]" >&2
       exit 2 ;;
  esac
done
if [ -z "$version" ]; then
  version="$(git -C "$root" describe --tags --always 2>/dev/null || echo 0)"
fi
mkdir -p "$out"
out="$(cd "$out" && pwd)"

# Refuses (one line, exit 1) a build folder that is not configured with
# DM_BUILD_TESTS off.
refuse_test_build() { # folder
  local cache="$1/CMakeCache.txt" tests
  if [ ! -f "$cache" ]; then
    echo "make-release.sh: $1 is not a configured build folder (no CMakeCache.txt)" >&2
    exit 1
  fi
  tests="$(sed -n 's/^DM_BUILD_TESTS:[A-Z]*=//p' "$cache" | tr '[:lower:]' '[:upper:]')"
  case "$tests" in
    OFF|0|FALSE|NO|N) return 0 ;;
  esac
  echo "make-release.sh: $1 is built with the tests (DM_BUILD_TESTS=${tests:-ON}); a release needs -DDM_BUILD_TESTS=OFF" >&2
  exit 1
}

build_programs() { # folder, targets, cmake arguments...
  local folder="$1" targets="$2"; shift 2
  if [ "$build" = 0 ] || [ -f "$folder/CMakeCache.txt" ]; then refuse_test_build "$folder"; fi
  [ "$build" = 1 ] || return 0
  if [ ! -f "$folder/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDM_BUILD_TESTS=OFF "$@" > "$folder.configure.log" 2>&1 \
      || { cat "$folder.configure.log" >&2; return 1; }
  fi
  # shellcheck disable=SC2086
  ninja -C "$folder" -j "${DM_JOBS:-2}" $targets
}

# The kit as it stands in the repository, without its tests, build trees or
# editor files.
copy_kit() { # destination
  mkdir -p "$1"
  tar -C "$root/kit" --exclude='*_test.*' --exclude='./build' --exclude='./build-*' --exclude='./out' --exclude='CMakeFiles' \
      --exclude='CMakeCache.txt' --exclude='*.o' --exclude='*.obj' --exclude='.cache' --exclude='__pycache__' \
      --exclude='*.swp' --exclude='compile_commands.json' -cf - . | tar -C "$1" -xf -
}

copy_licenses() { # package folder, platform
  local licenses="$1/licenses"
  mkdir -p "$licenses"
  local notice
  for notice in "$root"/kit/third_party/*/LICENSE*; do
    [ -f "$notice" ] || continue
    cp "$notice" "$licenses/$(basename "$(dirname "$notice")")-$(basename "$notice").txt"
  done
  if [ "$2" = windows ]; then
    # The programs are linked statically with the MinGW-w64 runtime (winpthreads among it).
    local copyright
    for copyright in /usr/share/doc/mingw-w64-x86-64-dev/copyright \
                     /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright; do
      [ -f "$copyright" ] && cp "$copyright" "$licenses/$(basename "$(dirname "$copyright")").txt"
    done
  fi
  return 0
}

# Short notes for players, in Portuguese and English. On Windows they get
# CR LF line ends and a UTF-8 signature so that every Notepad shows the accents.
write_readmes() { # package folder, platform
  local exe="" start="Duskmere-Recompiler.exe"
  if [ "$2" = linux ]; then start="./dm-builder --disc DISCO.gdi --out PASTA"; else exe=".exe"; fi
  cat > "$1/LEIA-ME.txt" <<TEXT
Duskmere Recompiler $version

Cria uma versão nativa de Duskmere a partir do SEU disco (edição USA, imagem .gdi ou .chd).

Como usar: abra $start, escolha a imagem do disco e a pasta de instalação e clique em Recompilar.
Sem o Visual Studio, marque "Usar o compilador portátil" (o download é feito uma vez).
Imagens .chd precisam do chdman$exe (do MAME) nesta pasta; ele não vem neste pacote.
Para scripts: dm-builder$exe --disc DISCO --out PASTA

Mantenha os arquivos desta pasta juntos: a pasta kit e o dm-recomp$exe são usados na recompilação.
Não distribua o jogo instalado: os arquivos dele vêm do seu disco. As licenças estão na pasta licenses.
TEXT
  cat > "$1/README.txt" <<TEXT
Duskmere Recompiler $version

Builds a native version of Duskmere from YOUR disc (USA edition, .gdi or .chd image).

How to use: open $start, choose the disc image and the install folder, and click Recompile.
Without Visual Studio, tick "Use the portable compiler" (downloaded once).
.chd images need chdman$exe (from MAME) in this folder; it is not part of this package.
For scripts: dm-builder$exe --disc DISC --out FOLDER

Keep the files of this folder together: the kit folder and dm-recomp$exe are used by the build.
Do not share the installed game: its files come from your disc. Licences are in the licenses folder.
TEXT
  if [ "$2" = windows ]; then
    local note
    for note in "$1/LEIA-ME.txt" "$1/README.txt"; do
      { printf '\357\273\277'; sed 's/$/\r/' "$note"; } > "$note.tmp" && mv "$note.tmp" "$note"
    done
  fi
}

package() { # platform, build folder, programs (paths in the build folder)...
  local platform="$1" folder="$2"; shift 2
  local name="Duskmere-Recompiler-$version-$([ "$platform" = windows ] && echo win64 || echo linux-x86_64)"
  local staging
  staging="$(mktemp -d)"
  local target="$staging/$name"
  mkdir -p "$target"
  local program
  for program in "$@"; do
    [ -f "$folder/$program" ] || { echo "missing $program in $folder" >&2; rm -rf "$staging"; return 1; }
    cp "$folder/$program" "$target/"
    # Debug information stays in the build tree; players get the programs alone.
    "$([ "$platform" = windows ] && echo "${MINGW_STRIP:-x86_64-w64-mingw32-strip}" || echo "${STRIP:-strip}")" \
      "$target/$(basename "$program")"
  done
  copy_kit "$target/kit"
  copy_licenses "$target" "$platform"
  write_readmes "$target" "$platform"
  if [ "$platform" = windows ]; then
    rm -f "$out/$name.zip"
    (cd "$staging" && zip -qr -X "$out/$name.zip" "$name")
    echo "$out/$name.zip"
  else
    tar -C "$staging" -czf "$out/$name.tar.gz" "$name"
    echo "$out/$name.tar.gz"
  fi
  rm -rf "$staging"
}

if [ -z "$only" ] || [ "$only" = windows ]; then
  build_programs "$windows_build" "Duskmere-Recompiler dm-builder dm-recomp" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
  package windows "$windows_build" gui/Duskmere-Recompiler.exe console/dm-builder.exe translator/sh4/dm-recomp.exe
fi
if [ -z "$only" ] || [ "$only" = linux ]; then
  build_programs "$linux_build" "dm-builder dm-recomp"
  package linux "$linux_build" console/dm-builder translator/sh4/dm-recomp
fi
