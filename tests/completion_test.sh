#!/usr/bin/env bash
# The bash completion of sondeur-dump: the options, and of the files only
# those that it analyses, whatever their letter case, with the folders.
set -u
script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
touch a.mp3 B.MP2 c.Wma "d e.wmv" f.mp1 g.ogg h.png i.mp4 j.txt
mkdir dossier
# shellcheck source=/dev/null
source "$script"
status=0

offered() {  # words... : the candidates for the last word, sorted, one a line
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  _sondeur_dump
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}
expect() {  # name expected actual
  if [ "$2" != "$3" ]; then
    printf '%s\nattendu :\n%s\nobtenu :\n%s\n' "$1" "$2" "$3" >&2
    status=1
  fi
}

expect "fichiers" "$(printf '%s\n' B.MP2 a.mp3 c.Wma 'd e.wmv' dossier f.mp1)" "$(offered sondeur-dump "")"
expect "options --s" "$(printf '%s\n' --save-picture --session --spectrogram --stream)" "$(offered sondeur-dump --s)"
expect "options --p" "$(printf '%s\n' --problems)" "$(offered sondeur-dump --p)"
expect "options --c" "$(printf '%s\n' --codepage --csv)" "$(offered sondeur-dump --c)"
expect "après --json" "$(printf '%s\n' a.mp3)" "$(offered sondeur-dump --json a)"
expect "--save-picture" "$(printf '%s\n' dossier h.png)" "$(offered sondeur-dump --save-picture "")"
expect "options --m" "$(printf '%s\n' --max-picture-bytes)" "$(offered sondeur-dump --m)"
expect "--max-picture-bytes" "$(printf '%s\n' 16777216)" "$(offered sondeur-dump --max-picture-bytes 1)"
expect "-j" "$(printf '%s\n' 1 16)" "$(offered sondeur-dump -j 1)"
expect "options --co" "$(printf '%s\n' --codepage)" "$(offered sondeur-dump --co)"
expect "--codepage W" "$(printf '%s\n' WINDOWS-1250 WINDOWS-1251 WINDOWS-1252 WINDOWS-1253 WINDOWS-1254 WINDOWS-1257)" "$(offered sondeur-dump --codepage W)"
expect "--codepage G" "$(printf '%s\n' GB18030 GBK)" "$(offered sondeur-dump --codepage G)"
exit $status
