#!/usr/bin/env bash
# Times a whole offline run of the show (no outputs, then with the frame log
# that composes every refresh), to see that it stays far faster than real time.
set -euo pipefail
orb="$(cd "$(dirname "$0")/.." && pwd)/build/orb"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
for args in "--choice 0" "--choice 0 --frame-log $tmp/frames.csv" "--choice 1 --wav $tmp/show.wav"; do
  start=$(date +%s.%N)
  "$orb" --headless $args >/dev/null
  end=$(date +%s.%N)
  printf '%-40s %6.2f s\n' "$args" "$(echo "$end - $start" | bc)"
done
