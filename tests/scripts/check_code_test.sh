#!/usr/bin/env bash
# scripts/check-code catches each of its layering rules on a copy of the tree that breaks it, and lets lines
# that only look alike pass. Every case appends one line to a file of the copy; one run of check-code then
# must name exactly the lines that break a rule, under that rule's message.
set -euo pipefail
repo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/repo
mkdir -p "$copy"
git -C "$repo" ls-files -co --exclude-standard -z -- src tests bench resources scripts .clang-format \
    | (cd "$repo" && xargs -0 cp --parents -t "$copy")
git -C "$copy" init -q
fail() {
    echo "FAIL: $*"
    echo "$out"
    exit 1
}

# file ^ line appended ^ message that must name it, or "-" for a line that passes
cases=(
    "src/workbook/probe.cpp^#include \"main/settings.h\"^src/workbook uses a global of the open statement"
    "src/workbook/probe.cpp^#include \"challan/challanrules.h\"^src/workbook includes what it must not use"
    "src/workbook/probe.cpp^#include \"workbook/workbook.h\"^-"
    "src/wizard/probe.cpp^int formLength() { return amendara::gFormNo.size(); }^src/wizard uses a global of the open statement"
    "src/wizard/probe.cpp^bool open() { return gDb.isOpen(); }^src/wizard uses a global of the open statement"
    "src/wizard/probe.cpp^// the wizard's own handle, never gDb^-"
    "src/wizard/probe.cpp^bool excel() { return gExcelInput || gDbWizard; }^-"
    "src/challan/challanrules.cpp^#include \"salary/salarycheck.h\"^src/challan includes another screen's folder"
    "src/deductee/check/deducteecheck.cpp^#include \"deductor/deductorrules.h\"^src/deductee includes another screen's folder"
    "src/salary/salarycheck.cpp^#include \"deductee/screen/frmTrans.h\"^src/salary includes another screen's folder"
    "src/deductee/pan/panrules.cpp^#include \"deductee/check/deducteecheck.h\"^-"
    "src/window/startup.cpp^#include \"upgrade/upgraderules.h\"^-"
    "src/challan/challanrules.cpp^    \"UPDATE Salary SET Mode='U' WHERE rowid = ?\";^a correction mode letter is spelled in SQL text"
    "src/challan/challanrules.cpp^    \"SELECT 1 FROM RTran r WHERE r.Mode IN (%1, 'D')\";^a correction mode letter is spelled in SQL text"
    "src/challan/challanrules.cpp^    \"SELECT 1 FROM Tran WHERE 'F' = UpdMode\";^a correction mode letter is spelled in SQL text"
    "src/challan/challanrules.cpp^    QStringLiteral(\"WHERE zEzaMode <> 'M' LIMIT 1\");^a correction mode letter is spelled in SQL text"
    "src/challan/challanrules.cpp^    \"SELECT count(*) FROM RTran WHERE SplSection = 'A'\";^-"
    "src/challan/challanrules.cpp^    \"[Reason for Non. Ded.] is 'A'\";^-"
    "src/challan/challanrules.cpp^    QStringLiteral(\"WHERE Mode = %1\").arg(modeSql(CorrectionMode::Added));^-"
    "src/challan/challanrules.cpp^    \"UPDATE Salary SET Mode = 'P'\";^-"
    "src/challan/challanrules.cpp^    const bool added = cMode == 'A';^-"
    "src/main/correction.cpp^    \"WHERE Mode = 'A'\";^-"
)

declare -A at
for c in "${cases[@]}"; do
    IFS='^' read -r file line _ <<<"$c"
    mkdir -p "$copy/$(dirname "$file")"
    printf '%s\n' "$line" >>"$copy/$file"
    at[$c]=$(wc -l <"$copy/$file")
done

set +e
out=$("$copy/scripts/check-code" 2>&1)
rc=$?
set -e
[ "$rc" -ne 0 ] || fail "check-code passed a broken copy"

# The lines listed under the rule messages that start with $1 (all rules for ""); the formatting check lists
# the badly formatted lines above its message, so they are never in a block.
named() {
    awk -v m="check-code: $1" 'index($0, "check-code: ") == 1 { on = index($0, m) == 1; next } on' <<<"$out"
}
for c in "${cases[@]}"; do
    IFS='^' read -r file line message <<<"$c"
    where="$file:${at[$c]}:"
    if [ "$message" = - ]; then
        ! named "" | grep -qF "$where" || fail "a line that breaks no rule was named: $line"
    else
        named "$message" | grep -qF "$where" || fail "not named under \"$message\": $line"
    fi
done
echo "PASS"
