#!/usr/bin/env bash
# scripts/run says there is no display before it installs or builds anything, and with a display it builds only
# the program it starts; the commands of the README's "Trying it" start it as written, under a virtual display
# large enough for its windows, with the certificate file in place. The scripts run from a copy, with
# stand-ins for cmake, the package tools and xvfb-run on the path that only record their calls.
set -euo pipefail
scripts=$1
readme=$scripts/../README.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repo/scripts" "$work/bin" "$work/repo/build/src/app" "$work/home"
cp "$scripts/run" "$scripts/setup" "$scripts/build" "$work/repo/scripts/"
log=$work/calls
for tool in cmake apt-get sudo; do
  printf '#!/usr/bin/env bash\necho "%s $*" >> "%s"\n' "$tool" "$log" > "$work/bin/$tool"
done
# Every package counts as installed.
printf '#!/usr/bin/env bash\necho "dpkg-query $*" >> "%s"\necho "install ok installed"\n' "$log" > "$work/bin/dpkg-query"
printf '#!/usr/bin/env bash\necho "amendara $*" >> "%s"\n' "$log" > "$work/repo/build/src/app/amendara"
chmod +x "$work"/bin/* "$work/repo/build/src/app/amendara"
fail() { echo "FAIL: $*"; [ -f "$log" ] && cat "$log"; exit 1; }

# No display.
set +e
out=$(env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" "$work/repo/scripts/run" 2>&1)
rc=$?
set -e
[ "$rc" -eq 2 ] || fail "exit code $rc without a display"
grep -q "needs a graphical display" <<<"$out" || fail "no word about the display: $out"
[ ! -e "$log" ] || fail "something was installed or built without a display"

# A display: the program alone is built, then started.
DISPLAY=:99 PATH="$work/bin:$PATH" "$work/repo/scripts/run" --flag >/dev/null 2>&1 || fail "run with a display"
grep -q "^cmake --build build --parallel [0-9]* --target amendara$" "$log" || fail "not only amendara was built"
grep -q "^amendara --flag$" "$log" || fail "the program was not started"

# The README's "Trying it": its commands run as they stand, in a fresh home folder, without a display. The
# stand-in xvfb-run records the screen it was asked for and runs the command with a display; the stand-in
# program records its display and whether the certificate file is in the program folder.
commands=$(awk '/^## Trying it/ { on = 1; next } /^## / { on = 0 } on && /^    [^ ]/ { sub(/^    /, ""); print }' \
  "$readme")
[ -n "$commands" ] || fail "no commands under the README's Trying it"
sample=$(grep -o 'samples/[A-Za-z0-9-]*\.tds' "$readme" | head -n 1)
[ -n "$sample" ] && [ -f "$scripts/../$sample" ] || fail "the README's sample '$sample' is not there"
{
  echo '#!/usr/bin/env bash'
  echo 'screen=""'
  echo 'while [ $# -gt 0 ]; do'
  echo '  case $1 in -a) shift ;; -s) screen=$2; shift 2 ;; *) break ;; esac'
  echo 'done'
  echo "echo \"xvfb-run \$screen\" >> \"$log\""
  echo 'DISPLAY=:99 exec "$@"'
} > "$work/bin/xvfb-run"
{
  echo '#!/usr/bin/env bash'
  echo 'cert=no'
  echo '[ -f "$HOME/.local/share/Amendara/NSDL-Root.cer" ] && cert=yes'
  echo "echo \"amendara started on \$DISPLAY, certificate \$cert\" >> \"$log\""
} > "$work/repo/build/src/app/amendara"
chmod +x "$work/bin/xvfb-run"
rm -f "$log"
(cd "$work/repo" && env -u DISPLAY -u WAYLAND_DISPLAY -u AMENDARA_HOME HOME="$work/home" PATH="$work/bin:$PATH" \
  bash -e -c "$commands") >/dev/null 2>&1 || fail "the README's commands failed: $commands"
grep -q "^amendara started on :99, certificate yes$" "$log" || fail "the README's commands did not start Amendara"
screen=$(sed -n 's/^xvfb-run //p' "$log")
[[ $screen =~ -screen\ 0\ ([0-9]+)x([0-9]+)x24 ]] || fail "the virtual display has no 24-bit screen: '$screen'"
[ "${BASH_REMATCH[1]}" -ge 1024 ] && [ "${BASH_REMATCH[2]}" -ge 768 ] || fail "the virtual display is too small: $screen"
# Without a display, scripts/run advises the README's own command.
advice=$(grep '^    xvfb-run' "$readme" | sed 's/^    //')
grep -qF "$advice" <<<"$out" || fail "scripts/run advises another command than the README's: $out"
echo "PASS"
