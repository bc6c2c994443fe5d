#!/usr/bin/env bash
# scripts/run says there is no display before it installs or builds anything, and with a display it builds every
# program the build makes for a user (src/app) and starts Amendara; the README names each of them. The commands of
# the README's "Trying it" install what they need and start it as written, under a virtual display large enough
# for its windows, with the certificate file in place. The scripts run from a copy, with stand-ins for cmake, the
# package tools and xvfb-run on the path that only record their calls. Last, the README itself: a user's document
# of at most 3,000 words whose set-up commands are the two scripts, and whose links, and those of docs/, resolve.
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
# xvfb-run comes with the packages scripts/setup installs: the advice names that first.
grep -q "^ *scripts/setup$" <<<"$out" || fail "the advice does not say to install first: $out"
grep -qw xvfb "$scripts/setup" || fail "scripts/setup does not install xvfb-run"
[ ! -e "$log" ] || fail "something was installed or built without a display"

# A display: every program a user runs is built, then Amendara is started. Those programs are the executables of
# src/app; each of them is named in the README with the path the build gives it.
DISPLAY=:99 PATH="$work/bin:$PATH" "$work/repo/scripts/run" --flag >/dev/null 2>&1 || fail "run with a display"
programs=$(sed -n 's/^add_executable(\([A-Za-z0-9_-]*\) .*/\1/p' "$scripts/../src/app/CMakeLists.txt" | sort)
[ -n "$programs" ] || fail "no programs found in src/app/CMakeLists.txt"
built=$(grep "^cmake --build build " "$log" | grep -o -- '--target [^ ]*' | sed 's/--target //' | sort)
[ "$built" = "$programs" ] || fail "scripts/run builds '$(echo $built)', the programs are '$(echo $programs)'"
for p in $programs; do
  grep -qF "\`$p\`" "$readme" || fail "the README does not name the program $p"
done
grep -qF 'build/src/app/' "$readme" || fail "the README does not say where the programs are built"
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
# The README's commands install before they use xvfb-run, which a fresh machine does not have.
grep -B5 '^    xvfb-run' "$readme" | grep -q '^    scripts/setup$' || fail "the README's Trying it uses xvfb-run uninstalled"

# The README: its two set-up commands, its length (the workbook column tables live in docs/), its links.
setup=$(awk '/^## Set up/ { on = 1; next } /^## / { on = 0 } on && /^    [^ ]/ { sub(/^    /, ""); print }' "$readme")
[ "$setup" = $'scripts/run\nscripts/test' ] || fail "the README's set-up commands are not scripts/run and scripts/test: $setup"
words=$(wc -w < "$readme")
[ "$words" -le 3000 ] || fail "the README has $words words, more than 3000"
python3 - "$scripts/.." <<'PY' || fail "a link of the README or docs/ does not resolve"
import os, re, sys
root = sys.argv[1]
def anchors(path):
    # Headings as the anchors a Markdown renderer gives them: lower case, punctuation dropped, blanks as dashes.
    out = set()
    for line in open(path, encoding='utf-8'):
        m = re.match(r'#+ (.*)', line)
        if m:
            out.add(re.sub(r'[^\w\- ]', '', m.group(1).strip().lower()).replace(' ', '-'))
    return out
pages = [os.path.join(root, 'README.md')]
docs = os.path.join(root, 'docs')
pages += [os.path.join(docs, f) for f in sorted(os.listdir(docs)) if f.endswith('.md')]
bad = []
for page in pages:
    text = open(page, encoding='utf-8').read()
    for target in re.findall(r'\]\(([^)\s]+)\)', text):
        if re.match(r'[a-z]+:', target):
            continue
        path, _, anchor = target.partition('#')
        file = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
        if not os.path.isfile(file) or (anchor and anchor not in anchors(file)):
            bad.append('%s: %s' % (os.path.relpath(page, root), target))
if bad:
    print('\n'.join(bad))
sys.exit(1 if bad else 0)
PY
echo "PASS"
