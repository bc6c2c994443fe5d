#!/usr/bin/env bash
# scripts/run says there is no display before it installs or builds anything, and with a display it builds only
# the program it starts. The scripts run from a copy, with stand-ins for cmake and the package tools on the path
# that only record their calls.
set -euo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repo/scripts" "$work/bin" "$work/repo/build/src/app"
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
echo "PASS"
