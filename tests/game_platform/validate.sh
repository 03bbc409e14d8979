#!/bin/bash
# Runs a command under the Khronos validation layer (with synchronization
# checks) and fails when the layer reports anything, or the command fails.
#   validate.sh COMMAND [ARGUMENTS...]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation
export VK_LAYER_SETTINGS_PATH="$here/vk_layer_settings.txt"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$@" > "$out" 2>&1
status=$?
cat "$out"
if grep -q "Validation \(Error\|Warning\|Performance Warning\)" "$out"; then
  echo "the validation layer reported the messages above"
  exit 1
fi
if ! grep -q "Khronos Validation Layer Active" "$out"; then
  echo "the validation layer did not load"
  exit 1
fi
exit $status
