#!/usr/bin/env bash
# jalv, with no UI, runs the plug-in on a private dummy JACK server and is driven through its
# console on standard input. It must load the plug-in and register its four audio ports; its
# `controls` must list exactly the six parameters at their defaults; `presets` must list the
# eight factory presets; `preset URI` must set each preset's six values; and `set gain 3`
# must change the gain and nothing else. Every wait polls the output with a time limit.
#
# Usage: jalv.sh BUNDLE-DIR AMBREL-RENDER
set -euo pipefail
source "$(dirname "$0")/common.sh"
hosts_init "$@"
need jalv stdbuf
jack_start

out="$work/jalv.out"
mkfifo "$work/console"
# stdbuf: jalv prints with stdio, which would hold its answers back when writing to a file.
stdbuf -oL jalv "$plugin_uri" < "$work/console" > "$out" 2>&1 &
jalv_pid=$!
exec 3> "$work/console"
on_exit 'exec 3>&- 2> /dev/null; kill "$jalv_pid" 2> /dev/null; wait "$jalv_pid" 2> /dev/null'

# jalv prints the controls once it has started the plug-in; bypass is the last of them.
wait_for "$out" '^(> )*bypass = ' 30
grep -qxF "Plugin:       $plugin_uri" "$out" || { cat "$out"; fail "jalv did not name the plug-in"; }

ports="$(jack_ports 2> /dev/null)"
for port in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
    grep -qxF "Marrow Ambrel:$port" <<< "$ports" || { echo "$ports"; fail "no JACK port Marrow Ambrel:$port"; }
done

# send COMMAND: types a line into jalv's console; sets $from to the output's size before it.
send() {
    from=$(stat -c %s "$out")
    printf '%s\n' "$1" >&3
}

symbols=(peakReduction gain mode hfEmphasis stereoLink bypass)

# expect_controls WHAT PR GAIN MODE HF LINK BYPASS: asks for `controls` until the six values
# are these (within the 6 decimals jalv prints) and no other control is listed, for at most
# 5 s, as jalv may hand a value to the running plug-in a cycle later. On a mismatch it
# prints the listing and sets failed=1, and the test goes on to its other checks.
failed=0
expect_controls() {
    local what="$1" deadline=$((SECONDS + 5)) listing verdict
    shift
    while :; do
        send controls
        wait_for "$out" '^(> )*bypass = ' 10 "$from"
        listing="$(tail -c +"$((from + 1))" "$out" | sed -E 's/^(> )+//' | grep -E '^[A-Za-z_][A-Za-z0-9_]* = ')"
        verdict="$(awk -v symbols="${symbols[*]}" -v values="$*" '
            BEGIN { n = split(symbols, sym, " "); split(values, want, " ") }
            { seen[$1]++; got[$1] = $3 }
            END {
                for (s in seen) {
                    known = 0
                    for (i = 1; i <= n; i++) if (sym[i] == s) known = 1
                    if (!known) { print "unexpected control " s; exit }
                    if (seen[s] != 1) { print s " listed " seen[s] " times"; exit }
                }
                for (i = 1; i <= n; i++) {
                    if (!(sym[i] in got)) { print "no control " sym[i]; exit }
                    d = got[sym[i]] - want[i]
                    if (d < -5e-7 || d > 5e-7) { print sym[i] " is " got[sym[i]] ", not " want[i]; exit }
                }
                print "ok"
            }' <<< "$listing")"
        if [ "$verdict" = ok ]; then
            echo "$what: $(tr '\n' ' ' <<< "$listing")"
            return
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "$script_name: FAIL: $what: $verdict; jalv lists:" >&2
            sed 's/^/    /' <<< "$listing" >&2
            failed=1
            return
        fi
        sleep 0.2
    done
}

expect_controls "defaults" -30 10 0 0 1 0

# The factory presets: label | peakReduction gain mode hfEmphasis stereoLink bypass
presets=(
    "default|Default|-30 10 0 0 1 0"
    "gentle-vocal|Gentle Vocal|-24 4 0 20 1 0"
    "spoken-word|Spoken Word|-34 10 0 30 0 0"
    "bass|Bass|-28 6 0 0 1 0"
    "drum-bus|Drum Bus|-20 3 0 40 1 0"
    "acoustic-guitar|Acoustic Guitar|-26 6 0 25 1 0"
    "mix-bus-glue|Mix Bus Glue|-16 1.5 0 10 1 0"
    "broadcast-limit|Broadcast Limit|-24 7 1 50 1 0"
)

send presets
wait_for "$out" "/presets/[a-z-]+ \(" 10 "$from"
sleep 0.3  # the rest of the list follows the first line at once; its content is checked below
listed="$(tail -c +"$((from + 1))" "$out" | grep -cE "^(> )*$plugin_uri/presets/" || true)"
for preset in "${presets[@]}"; do
    IFS='|' read -r slug label values <<< "$preset"
    wait_for "$out" "^(> )*$plugin_uri/presets/$slug \($label\)\$" 10 "$from"
done
[ "$listed" -eq ${#presets[@]} ] || fail "jalv lists $listed presets, not ${#presets[@]}"

# Each preset in turn; Broadcast Limit comes last, so `set gain` below starts from it.
for preset in "${presets[@]}"; do
    IFS='|' read -r slug label values <<< "$preset"
    send "preset $plugin_uri/presets/$slug"
    # shellcheck disable=SC2086
    expect_controls "preset $label" $values
done

send "set gain 3"
expect_controls "set gain 3 after Broadcast Limit" -24 3 1 50 1 0
send "set stereoLink 0"
expect_controls "set stereoLink 0" -24 3 1 50 0 0

# Closing the console makes jalv close the plug-in and exit by itself.
exec 3>&-
deadline=$((SECONDS + 20))
while kill -0 "$jalv_pid" 2> /dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "jalv did not exit within 20 s of the end of its input"
    sleep 0.1
done
status=0
wait "$jalv_pid" || status=$?
[ "$status" -eq 0 ] || { cat "$out"; fail "jalv exited with $status"; }
[ "$failed" -eq 0 ] || fail "jalv showed control values other than expected (see above)"
echo "jalv: the plug-in loaded, listed its controls and presets, and took each preset and set"
