# Shared by the tests of the LV2 bundle in Debian's own small LV2 hosts; sourced, not run.
#
#   hosts_init "$@"      takes BUNDLE-DIR and AMBREL-RENDER (which scripts that render
#                        nothing may leave out) from the arguments, makes a
#                        temporary folder ($work) removed on exit, points LV2_PATH at a folder
#                        holding only the bundle or a link to it (so no installed copy can
#                        stand in)
#                        and HOME at a folder of its own (so nothing of the user's is read)
#   need TOOL...         exits with 77 (the tests' SKIP_RETURN_CODE) when a tool is missing
#   make_input FILE      writes the test signal: 2 s of 48 kHz stereo 32-bit float, a tone
#                        swelling from near silence, louder on the left, so the leveler works
#                        and the two channels' detectors disagree when unlinked
#   jack_start           checks that the test runs beside a dummy JACK server of its own
#                        (tests/support/with-private-jack, as CTest runs the JACK hosts)
#   jack_ports           jack_lsp with a time limit
#   wait_for FILE PATTERN [SECONDS] [FROM-BYTE]
#                        polls until an extended regular expression matches a line of FILE
#                        (after FROM-BYTE), for at most SECONDS (default 20); fails otherwise
#   compare_case NAME HOSTED REFERENCE
#                        compares a host's render with the renderer's, sample for sample:
#                        the case "bypass-on" must also equal the input, every other case
#                        must differ from it; returns non-zero on a difference
#   fail MESSAGE         prints it and exits 1
#   on_exit COMMAND      adds a command to run on exit, before the temporary folder goes

plugin_uri="https://marrowplugins.com/plugins/ambrel"
hosts_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
script_name="$(basename "$0" .sh)"

fail() {
    echo "$script_name: FAIL: $*" >&2
    exit 1
}

need() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" > /dev/null 2>&1; then
            echo "$script_name: SKIP: $tool is not installed (scripts/setup installs it)" >&2
            exit 77
        fi
    done
}

compare_case() {
    local name="$1" hosted="$2" reference="$3"
    if [ "$name" = bypass-on ]; then
        python3 "$hosts_dir/wavcompare.py" "$hosted" "$work/in.wav" || { echo "   ^ bypass is not the input"; return 1; }
        python3 "$hosts_dir/wavcompare.py" "$hosted" "$reference"
    else
        python3 "$hosts_dir/wavcompare.py" "$hosted" "$reference" --against "$work/in.wav"
    fi
}

exit_commands=()
on_exit() { exit_commands+=("$1"); }

run_exit_commands() {
    local status=$? i
    for ((i = ${#exit_commands[@]} - 1; i >= 0; i--)); do
        eval "${exit_commands[i]}" || true
    done
    [ -n "${work:-}" ] && rm -rf "$work"
    exit "$status"
}

hosts_init() {
    [ $# -ge 1 ] || { echo "usage: $0 BUNDLE-DIR [AMBREL-RENDER]" >&2; exit 2; }
    bundle="$1"
    render="${2:-}"
    [ -f "$bundle/manifest.ttl" ] || fail "no LV2 bundle at '$bundle'"
    [ -z "$render" ] || [ -x "$render" ] || fail "no renderer at '$render'"
    work="$(mktemp -d "${TMPDIR:-/tmp}/ambrel-hosts.XXXXXX")"
    trap run_exit_commands EXIT
    trap 'exit 130' INT TERM
    mkdir -p "$work/home"
    # The bundle's own folder when it holds nothing else (a build's), so that the hosts load
    # the binary by its real path; otherwise a folder holding only a link to it.
    if [ "$(ls -A "$(dirname "$bundle")")" = "$(basename "$bundle")" ]; then
        export LV2_PATH="$(cd "$(dirname "$bundle")" && pwd)"
    else
        mkdir -p "$work/lv2"
        ln -s "$(cd "$bundle" && pwd)" "$work/lv2/Marrow Ambrel.lv2"
        export LV2_PATH="$work/lv2"
    fi
    export HOME="$work/home"
    unset XDG_CONFIG_HOME XDG_DATA_HOME
}

make_input() {
    sox -n -r 48000 -c 2 -b 32 -e floating-point "$1" \
        synth 2 sine 220 sine 331 fade t 1.6 2 0.2 remix 1v0.9 2v0.45
}

wait_for() {
    local file="$1" pattern="$2" seconds="${3:-20}" from="${4:-0}" deadline
    deadline=$((SECONDS + seconds))
    while ! tail -c +"$((from + 1))" "$file" 2> /dev/null | grep -qE -- "$pattern"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "--- $file:" >&2
            tail -c +"$((from + 1))" "$file" >&2 || true
            fail "no line matching '$pattern' within $seconds s"
        fi
        sleep 0.1
    done
}

jack_start() {
    [ -n "${JACK_DEFAULT_SERVER:-}" ] || fail "no JACK server of the test's own: run this under tests/support/with-private-jack"
    need jack_lsp
}

# jack_ports [ARGUMENT...]: jack_lsp, which waits for the server's answer for as long as it
# takes, bounded so that a stuck server fails the test with a message.
jack_ports() { timeout 10 jack_lsp "$@"; }
