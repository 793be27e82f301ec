#!/usr/bin/env bash
# lilv's lv2apply, which runs the plug-in one frame at a time with no host features, renders
# the test signal at each setting of the table below; the output must be bit-identical to
# ambrel-render's at the same setting with --block 1. Out-of-range port values must land
# where the renderer's clamping puts them, and bypass must pass the input through unchanged.
#
# Usage: lv2apply.sh BUNDLE-DIR AMBREL-RENDER
set -euo pipefail
source "$(dirname "$0")/common.sh"
hosts_init "$@"
[ -n "$render" ] || fail "usage: $0 BUNDLE-DIR AMBREL-RENDER"
need lv2apply sox python3

make_input "$work/in.wav"

# name | lv2apply port values (peakReduction gain mode hfEmphasis stereoLink bypass) |
# ambrel-render options for the same setting
cases=(
    "defaults|-30 10 0 0 1 0|"
    "limit-unlinked|-35 4 1 40 0 0|--peak-reduction -35 --gain +4 --mode Limit --hf-emphasis 40 --stereo-link Off"
    "comp-deep-tilted|-45 -6 0 100 1 0|--peak-reduction -45 --gain -6 --mode Comp --hf-emphasis 100 --stereo-link On"
    "comp-light-unlinked|-12.5 22.5 0 7 0 0|--peak-reduction -12.5 --gain +22.5 --hf-emphasis 7 --stereo-link Off"
    "bypass-on|-50 20 1 80 0 1|--peak-reduction -50 --gain +20 --mode Limit --hf-emphasis 80 --stereo-link Off --bypass On"
    "above-range|-5 50 5 150 1 0|--peak-reduction -10 --gain +36 --mode Limit --hf-emphasis 100"
    "below-range|-80 -40 -3 -20 0 0|--peak-reduction -50 --gain -12 --mode Comp --hf-emphasis 0 --stereo-link Off"
)
symbols=(peakReduction gain mode hfEmphasis stereoLink bypass)

failed=0
for case in "${cases[@]}"; do
    IFS='|' read -r name values options <<< "$case"
    read -r -a value_list <<< "$values"
    [ ${#value_list[@]} -eq ${#symbols[@]} ] || fail "case $name: ${#value_list[@]} values"
    controls=()
    for i in "${!symbols[@]}"; do
        controls+=(-c "${symbols[i]}" "${value_list[i]}")
    done
    read -r -a render_options <<< "$options"

    lv2_out="$work/$name.lv2apply.wav"
    ref_out="$work/$name.render.wav"
    lv2apply -i "$work/in.wav" -o "$lv2_out" "${controls[@]}" "$plugin_uri" \
        || fail "case $name: lv2apply exited with $?"
    "$render" "$work/in.wav" "$ref_out" --block 1 "${render_options[@]}" > /dev/null \
        || fail "case $name: ambrel-render exited with $?"

    echo "== $name: lv2apply ${controls[*]}"
    echo "   against: ambrel-render --block 1 $options"
    compare_case "$name" "$lv2_out" "$ref_out" || failed=1
done

[ "$failed" -eq 0 ] || fail "lv2apply's output differs from ambrel-render's (see above)"
echo "lv2apply: ${#cases[@]} settings bit-identical to ambrel-render --block 1"
