#!/usr/bin/env bash
# lv2file renders the test signal in blocks of a size it is given, with parameters set by
# port symbol (-p) and factory presets loaded by name (-P, then -p on top). The plug-in's
# processing is the renderer's, so each output must be bit-identical to ambrel-render's at
# the same setting and block size, finite, and (unless bypassed) different from the input.
#
# Usage: lv2file.sh BUNDLE-DIR AMBREL-RENDER
set -euo pipefail
source "$(dirname "$0")/common.sh"
hosts_init "$@"
[ -n "$render" ] || fail "usage: $0 BUNDLE-DIR AMBREL-RENDER"
need lv2file sox python3

make_input "$work/in.wav"

# The presets lv2file finds in the bundle, by label.
lv2file -L "$plugin_uri" > "$work/presets.txt" 2>&1 || { cat "$work/presets.txt"; fail "lv2file -L exited with $?"; }
for label in "Default" "Gentle Vocal" "Spoken Word" "Bass" "Drum Bus" "Acoustic Guitar" \
             "Mix Bus Glue" "Broadcast Limit"; do
    grep -qxF "Preset: $label" "$work/presets.txt" || { cat "$work/presets.txt"; fail "lv2file lists no preset '$label'"; }
done

# name | block size | lv2file options | ambrel-render options for the same setting
cases=(
    "limit-unlinked|256|-p peakReduction:-35 -p gain:4 -p mode:1 -p hfEmphasis:40 -p stereoLink:0|--peak-reduction -35 --gain +4 --mode Limit --hf-emphasis 40 --stereo-link Off"
    "comp-odd-block|700|-p peakReduction:-42 -p gain:-3 -p hfEmphasis:60|--peak-reduction -42 --gain -3 --hf-emphasis 60"
    "preset-broadcast-limit|512|-P Broadcast_Limit|--preset broadcast-limit"
    "preset-spoken-word-gain|512|-P Spoken_Word -p gain:2|--preset spoken-word --gain +2"
    "bypass-on|512|-p bypass:1 -p gain:20|--bypass On --gain +20"
)

failed=0
for case in "${cases[@]}"; do
    IFS='|' read -r name block options render_options <<< "$case"
    read -r -a lv2_options <<< "$options"
    # Preset labels are written with '_' for ' ' in the table.
    lv2_options=("${lv2_options[@]//_/ }")
    read -r -a ref_options <<< "$render_options"

    lv2_out="$work/$name.lv2file.wav"
    ref_out="$work/$name.render.wav"
    lv2file -i "$work/in.wav" -o "$lv2_out" -b "$block" "${lv2_options[@]}" "$plugin_uri" \
        > "$work/$name.log" 2>&1 || { cat "$work/$name.log"; fail "case $name: lv2file exited with $?"; }
    "$render" "$work/in.wav" "$ref_out" --block "$block" "${ref_options[@]}" > /dev/null \
        || fail "case $name: ambrel-render exited with $?"

    echo "== $name: lv2file -b $block ${lv2_options[*]}"
    echo "   against: ambrel-render --block $block $render_options"
    compare_case "$name" "$lv2_out" "$ref_out" || failed=1
done

[ "$failed" -eq 0 ] || fail "lv2file's output differs from ambrel-render's (see above)"
echo "lv2file: ${#cases[@]} settings bit-identical to ambrel-render at the same block size"
