#!/usr/bin/env bash
# The command line as a planner's script uses it: help, the template, one
# run with its summary line and exit codes, bad input and unwritable
# outputs, encodings, decimal conventions and progress on a terminal.
set -uo pipefail
davka=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# run EXPECTED_CODE ARGS...: stdout in out.txt, stderr in err.txt
run() {
  local expected=$1; shift
  "$davka" "$@" >out.txt 2>err.txt
  local rc=$?
  [ "$rc" -eq "$expected" ] || fail "kelvora-davka $* gave $rc, not $expected: $(cat out.txt err.txt)"
}
summary='^Řádků: [0-9]+, spočteno: [0-9]+, s chybami: [0-9]+, čas: [0-9]+,[0-9]{2} s$'

run 0 --help
grep -q '^Použití: kelvora-davka VSTUP.csv|VSTUP.xlsx -o VÝSTUP.xlsx' out.txt || fail "Czech help"
# Without arguments it starts the window beside it; alone, it gives the help.
mkdir -p alone && cp "$davka" alone/
alone/"$(basename "$davka")" >out.txt 2>err.txt && fail "no arguments and no window: exit 0"
grep -q '^Použití:' err.txt || fail "no arguments: the help on standard error"
run 2 --neznama
grep -q 'neznámá volba „--neznama“' err.txt || fail "unknown option"
grep -q -- '--vychozi NÁZEV' <("$davka" --help) || fail "the baseline option in the help"

# A baseline the table lacks stops the run before any file is written; one
# spelled another way is the scenario it names.
echo earlier >srovnani.xlsx
run 2 "$here/fixtures/srovnani.csv" -o srovnani.xlsx --vychozi "varianta C"
grep -q 'Srovnávací scénář „varianta C“ v tabulce .* není; tabulka má scénáře „výchozí“, „varianta A“, „varianta B“.' err.txt \
  || fail "a missing baseline: $(cat err.txt)"
[ "$(cat srovnani.xlsx)" = earlier ] || fail "a missing baseline replaced the results"
run 1 "$here/fixtures/srovnani.csv" -o srovnani.xlsx --vychozi " VARIANTA a"
run 2 "$here/fixtures/srovnani.csv" -o srovnani.xlsx --vychozi
grep -q 'za --vychozi patří název srovnávacího scénáře' err.txt || fail "--vychozi without a name"

run 0 --vzor vzor.csv
run 0 --vzor vzor.xlsx
[ "$(head -c 3 vzor.csv | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "template CSV starts with a BOM"
run 0 vzor.csv -o vzor-vysledky.xlsx -o vzor-vysledky.csv
grep -Eq "^Řádků: 2, spočteno: 2, s chybami: 0, čas: [0-9]+,[0-9]{2} s$" out.txt || fail "summary: $(cat out.txt)"
[ "$(wc -l <out.txt)" -eq 1 ] || fail "one summary line"
[ ! -s err.txt ] || fail "no progress when standard error is no terminal: $(cat err.txt)"
run 0 vzor.xlsx -o z-xlsx.csv
cmp -s vzor-vysledky.csv z-xlsx.csv || fail "the template gives the same results from CSV and XLSX"

cp "$here/fixtures/obce.csv" obce.csv
run 1 obce.csv -o obce.csv.out.csv
grep -Eq "^Řádků: 7, spočteno: 6, s chybami: 1, " out.txt || fail "rows with errors: $(cat out.txt)"
grep -q 'Dolní Lhota: Množství BRKO je 270,017tun, což je 540m3.' obce.csv.out.csv || fail "a worked row's line"

# Windows-1250 on request: no BOM, "í" as one byte.
run 0 vzor.csv -o w.csv --csv-kodovani windows-1250
[ "$(head -c 3 w.csv | od -An -tx1 | tr -d ' ')" != efbbbf ] || fail "no BOM in Windows-1250"
grep -qa $'Horn\xed Ves' w.csv || fail "Windows-1250 bytes"
# ...and read back as Windows-1250 by itself.
tr ';' '\t' <w.csv | sed -n '1p;2p' | cut -f1-34 >w-in.txt
mv w-in.txt w-in.csv
run 0 w-in.csv -o w-back.csv
grep -q 'Horní Ves: Množství BRO je: 25,575 tun.' w-back.csv || fail "a tab-separated Windows-1250 table"

# The decimal convention: a comma-separated table has decimal points, an
# option says otherwise.
printf 'obec,zahrady_ha,zahrady_t_ha\nA,1.5,8\n' >point.csv
run 0 point.csv -o point-out.csv
grep -q 'A: Množství BRO je: 12 tun.' point-out.csv || fail "decimal point with commas"
printf 'obec\tzahrady_ha\tzahrady_t_ha\nA\t1.5\t8\n' >tab.csv
run 0 tab.csv -o tab-out.csv --desetinna-tecka
grep -q 'A: Množství BRO je: 12 tun.' tab-out.csv || fail "--desetinna-tecka"
run 1 tab.csv -o tab-out2.csv
grep -q '„1.5“ není platné číslo: desetinným oddělovačem je v této tabulce „,“.' tab-out2.csv || fail "decimal comma with tabs"

# Input that cannot be read: exit 2, the file named, nothing written.
echo earlier >kept.csv
run 2 chybi.csv -o kept.csv
grep -q 'Soubor „chybi.csv“ neexistuje.' err.txt || fail "missing input: $(cat err.txt)"
printf 'obec;km\nA;1\n"B;2\n' >cut.csv
run 2 cut.csv -o kept.csv
grep -q 'Soubor „cut.csv“, řádek 4: soubor končí uvnitř uvozovek' err.txt || fail "truncated CSV: $(cat err.txt)"
printf 'not a zip' >bad.xlsx
run 2 bad.xlsx -o kept.csv
grep -q 'Soubor „bad.xlsx“: není to soubor XLSX' err.txt || fail "not a zip: $(cat err.txt)"
printf 'km;x\n1;2\n' >noname.csv
run 2 noname.csv -o kept.csv
grep -q 'v záhlaví chybí sloupec „obec“' err.txt || fail "header without obec"
[ "$(cat kept.csv)" = earlier ] || fail "nothing written when the input fails"

# An output that cannot be written: exit 2 and the reason.
echo x >afile
run 2 vzor.csv -o afile/out.xlsx
grep -q 'Soubor „afile/out.xlsx“ nelze zapsat: část cesty není složka.' err.txt || fail "unwritable output: $(cat err.txt)"
run 2 vzor.csv -o out.txt
grep -q 'musí končit .xlsx, .csv nebo .pdf' err.txt || fail "output extension"

# An output that is the input, or one file given twice, is refused before
# anything is read or written: exit 2, the reason in Czech, and every file
# byte for byte as it was, whatever names or links lead to it.
mkdir same && cd same
cp "$here/fixtures/obce.csv" t.csv
cp ../vzor.xlsx t.xlsx
printf 'not a zip' >bad.xlsx
ln t.csv hard.csv
ln -s t.csv sym.csv
ln -s t.csv report.pdf
ln -s ../same/missing.csv dangling.csv
mkdir sub
cp -a . ../same-before
refused() { # EXPECTED_TEXT ARGS...
  local text=$1; shift
  run 2 "$@"
  grep -q "^kelvora-davka: .*$text" err.txt || fail "kelvora-davka $*: $(cat err.txt)"
}
refused 'výstup „t.csv“ je tentýž soubor jako vstupní tabulka „t.csv“' t.csv -o t.csv
refused 'výstup „t.xlsx“ je tentýž soubor jako vstupní tabulka „t.xlsx“' t.xlsx -o t.xlsx
refused 'je tentýž soubor jako vstupní tabulka' t.csv -o ok.xlsx -o hard.csv
refused 'je tentýž soubor jako vstupní tabulka' t.csv -o sym.csv
refused 'je tentýž soubor jako vstupní tabulka' sym.csv -o t.csv
refused 'je tentýž soubor jako vstupní tabulka' t.csv -o sub/../t.csv
refused 'výstup „report.pdf“ je tentýž soubor jako vstupní tabulka' t.csv -o report.pdf
refused 'vzor „t.csv“ je tentýž soubor jako vstupní tabulka' --vzor t.csv t.csv -o ok.csv
# Neither file exists yet: the folder and the name tell.
refused 'výstup „./a.csv“ je tentýž soubor jako výstup „a.csv“; každý výstup potřebuje vlastní soubor' \
  t.csv -o a.csv -o ./a.csv
refused 'je tentýž soubor jako výstup „missing.csv“' t.csv -o missing.csv -o dangling.csv
refused 'je tentýž soubor jako výstup „ok.xlsx“' t.csv -o ok.xlsx -o sub/../ok.xlsx -o ok.csv
# Before anything is read: the workbook that is no zip is not opened.
refused 'výstup „bad.xlsx“ je tentýž soubor jako vstupní tabulka' bad.xlsx -o bad.xlsx
[ ! -s out.txt ] || fail "a refusal prints no summary: $(cat out.txt)"
for f in t.csv t.xlsx bad.xlsx hard.csv; do
  cmp -s "$f" "../same-before/$f" || fail "$f changed by a refused run"
done
[ -L sym.csv ] && [ -L report.pdf ] && [ -L dangling.csv ] || fail "a link was replaced"
for f in a.csv ok.xlsx ok.csv missing.csv; do
  [ ! -e "$f" ] || fail "$f written by a refused run"
done
# Files of their own are still written.
run 1 t.csv -o a.csv -o sub/a.csv
cmp -s a.csv sub/a.csv || fail "two outputs of their own"
cd "$work"

# A table through a pipe, a named pipe or the standard input: the same
# results as from the file.
run 0 vzor.csv -o ze-souboru.csv
"$davka" <(cat vzor.csv) -o z-roury.csv >out.txt 2>err.txt || fail "a pipe: $(cat out.txt err.txt)"
cmp -s ze-souboru.csv z-roury.csv || fail "a pipe gives the file's results"
"$davka" - -o ze-vstupu.csv <vzor.csv >out.txt 2>err.txt || fail "the standard input: $(cat out.txt err.txt)"
cmp -s ze-souboru.csv ze-vstupu.csv || fail "the standard input gives the file's results"
mkfifo fronta
cat vzor.csv >fronta &
"$davka" fronta -o z-fronty.csv >out.txt 2>err.txt || fail "a named pipe: $(cat out.txt err.txt)"
wait
cmp -s ze-souboru.csv z-fronty.csv || fail "a named pipe gives the file's results"

# Links that name each other name no file: refused, and both stay links.
ln -s smycka-b.csv smycka-a.csv
ln -s smycka-a.csv smycka-b.csv
run 2 vzor.csv -o smycka-a.csv
grep -q 'Soubor „smycka-a.csv“ nelze zapsat: symbolické odkazy tvoří smyčku.' err.txt || fail "a loop of links: $(cat err.txt)"
[ -L smycka-a.csv ] && [ -L smycka-b.csv ] || fail "a loop of links stays two links"

# Progress on a terminal.
if command -v script >/dev/null; then
  awk 'NR==1{print; next} {for (i = 0; i < 3000; i++) print}' vzor.csv >many.csv
  script -qec "'$davka' many.csv -o many-out.csv" /dev/null >tty.txt 2>&1
  grep -q 'Zpracováno řádků' tty.txt || fail "progress on a terminal"
fi

[ "$failures" -eq 0 ] && echo "command line checks passed"
exit $((failures > 0))
