#!/usr/bin/env bash
# Makes the demo world's sound pack with sox: every sound the local game
# server names in its "sound" tags, as 44.1 kHz Ogg Vorbis files under the
# given folder (NAME.ogg, NAME may hold one "/"). Existing files are kept,
# so a second run does nothing.
#
#   bash tools/soundpack/make_soundpack.sh DEST
set -euo pipefail
dest="${1:?usage: make_soundpack.sh DEST}"
command -v sox >/dev/null || { echo "make_soundpack: sox is missing (scripts/setup.sh installs it)" >&2; exit 1; }

# name, channels, then the sox effects that make it (after "synth").
sounds=(
  "move/footstep|1|0.14 brownnoise vol 0.5 lowpass 600 fade q 0.004 0.14 0.12 gain -n -3"
  "fight/start|1|0.35 square 110 square 165 vol 0.35 lowpass 1800 fade q 0.01 0.35 0.25"
  "fight/hit|1|0.16 whitenoise vol 0.7 lowpass 2400 fade q 0.002 0.16 0.15"
  "fight/death|1|0.9 sawtooth 440-70 vol 0.4 lowpass 1500 fade h 0.01 0.9 0.6"
  "magic/cast|2|0.7 sine 300-1400 sine 450-2100 tremolo 12 60 fade h 0.05 0.7 0.3 vol 0.3"
  "misc/bell|1|1.6 sine 880 fade q 0.002 1.6 1.55 vol 0.4"
  "ambient/town|2|2.5 pinknoise lowpass 900 tremolo 0.8 40 fade h 0.4 2.5 0.8 vol 0.25"
  "ambient/wind|2|3.0 brownnoise bandpass 500 300 tremolo 0.5 70 fade h 0.6 3.0 1.0 vol 0.5"
  "ambient/forest|2|2.5 pinknoise highpass 2500 tremolo 7 50 fade h 0.3 2.5 0.8 vol 0.15"
)

made=0
for entry in "${sounds[@]}"; do
  IFS='|' read -r name channels effects <<<"$entry"
  out="$dest/$name.ogg"
  [ -s "$out" ] && continue
  mkdir -p "$(dirname "$out")"
  # shellcheck disable=SC2086 # the effects are words for sox
  sox -q -n -r 44100 -c "$channels" "$out.tmp.ogg" synth $effects
  mv "$out.tmp.ogg" "$out"
  made=$((made + 1))
done
[ "$made" -eq 0 ] || echo "make_soundpack: made $made sounds in $dest"
