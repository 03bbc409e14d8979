#!/bin/sh
# The committed SPIR-V header (kit/game/display_scene_shaders.hpp) is what
# tools/make-shaders.sh makes from the GLSL sources now: a shader changed
# without the header made again fails here.
set -eu
root=$1
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
sh "$root/tools/make-shaders.sh" "$tmp"
if ! cmp -s "$tmp" "$root/kit/game/display_scene_shaders.hpp"; then
  echo "kit/game/display_scene_shaders.hpp is not what kit/game/shaders make; run tools/make-shaders.sh" >&2
  diff "$root/kit/game/display_scene_shaders.hpp" "$tmp" | head -20 >&2
  exit 1
fi
echo "the shaders' header is current"
