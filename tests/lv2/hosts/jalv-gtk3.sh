#!/usr/bin/env bash
# jalv.gtk3 shows the plug-in's own editor, embedded in its window, under Xvfb on a private
# dummy JACK server. jalv must pick the plug-in's UI; a window of about the editor's default
# size (706 x 711) must appear; the editor must have drawn into it (not a flat area); and
# jalv must still run a moment later and exit cleanly when told to.
#
# Usage: jalv-gtk3.sh BUNDLE-DIR [AMBREL-RENDER]     (the renderer is not used)
set -euo pipefail
source "$(dirname "$0")/common.sh"
hosts_init "$@"
need jalv.gtk3 Xvfb xwininfo import convert
jack_start

# Runs inside the X server that tests/support/with-xvfb starts; its exit status is the test's.
cat > "$work/inner.sh" <<'INNER'
set -euo pipefail
plugin_uri="$1" work="$2"
fail() { echo "jalv-gtk3: FAIL: $*" >&2; exit 1; }

jalv.gtk3 "$plugin_uri" > "$work/jalv.out" 2>&1 &
jalv_pid=$!
trap 'kill "$jalv_pid" 2> /dev/null || true' EXIT

# The editor's window: the first window of 700-712 x 705-717 pixels, within 30 s.
geometry=""
for ((i = 0; i < 300; i++)); do
    kill -0 "$jalv_pid" 2> /dev/null || { cat "$work/jalv.out"; fail "jalv.gtk3 ended before a window appeared"; }
    xwininfo -root -tree > "$work/tree.txt" 2> /dev/null || true
    geometry="$( (grep -oE '\b[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+  \+-?[0-9]+\+-?[0-9]+$' "$work/tree.txt" || true) |
        awk '{ split($1, s, /[x+]/); split($2, p, /\+/);
               if (s[1] >= 700 && s[1] <= 712 && s[2] >= 705 && s[2] <= 717) { print s[1] "x" s[2] "+" p[2] "+" p[3]; exit } }' || true)"
    [ -n "$geometry" ] && break
    sleep 0.1
done
[ -n "$geometry" ] || { cat "$work/tree.txt" "$work/jalv.out"; fail "no window of about 706 x 711 within 30 s"; }
echo "editor window: $geometry (on the screen)"

grep -qxF "UI:           $plugin_uri:UI" "$work/jalv.out" || { cat "$work/jalv.out"; fail "jalv.gtk3 did not pick the plug-in's UI"; }

# Let the editor paint, then look at what is on the screen where its window is.
sleep 1
kill -0 "$jalv_pid" 2> /dev/null || { cat "$work/jalv.out"; fail "jalv.gtk3 ended after the window appeared"; }
import -window root -crop "$geometry" +repage "$work/editor.png"
spread="$(convert "$work/editor.png" -colorspace Gray -format '%[fx:standard_deviation]' info:)"
echo "grey-level spread over the editor's area: $spread"
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || fail "the editor's area is flat (spread $spread): nothing was drawn"

# jalv quits on SIGTERM as on closing its window; a crash would end it with a signal.
kill -TERM "$jalv_pid"
status=0
for ((i = 0; i < 200; i++)); do kill -0 "$jalv_pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$jalv_pid" 2> /dev/null && fail "jalv.gtk3 did not quit within 20 s of SIGTERM"
wait "$jalv_pid" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || { cat "$work/jalv.out"; fail "jalv.gtk3 exited with $status"; }
echo "jalv.gtk3: the editor opened at $geometry, drew, and closed cleanly"
INNER
bash "$hosts_dir/../../support/with-xvfb" bash "$work/inner.sh" "$plugin_uri" "$work" \
    || fail "see above"
