# Completes command lines in a real interactive zsh, as a user pressing Tab:
#
#   zsh -f complete-in-zsh.zsh DUMP SCRIPT LINE...
#
# sources SCRIPT (or, when SCRIPT is a directory, autoloads the completion
# functions in it through $fpath) in a zsh on a pseudo-terminal (zsh/zpty)
# with the completion system loaded from DUMP, compinit's dump file (see
# ZshCompletionDump.hpp), types each LINE (in a new shell each) followed by
# Tab, and
# prints for each line the words that zsh lists ("offered: <word>", in their
# order) and the command line after the completion ("line: <line>"), then
# "--". Listed words are found by the markers that the list-colors style puts
# around them. No marker is ever typed (the terminal echoes what is typed):
# the set-up is read from a file.
#
# For a directory, DUMP must be a dump of $fpath with that directory first
# on it; when there is no such file yet, the first shell's compinit finds the
# directory's functions and writes it, and the later shells load it.
zmodload zsh/zpty || exit 2
zmodload zsh/zselect || exit 2
setopt extendedglob
dump=$1
script=$2
shift 2
setup=$(mktemp) || exit 2
{
  print -r -- "stty columns 500 rows 1000 -echo"
  print -r -- "PS1='> '; PROMPT_EOL_MARK=''; bindkey -e"
  [[ -d $script ]] && print -r -- "fpath=(${(q)script} \$fpath)"
  print -r -- "autoload -Uz compinit && compinit -C -d ${(q)dump} && zmodload zsh/complist"
  print -r -- "zstyle ':completion:*:default' list-colors 'no=<NO>' 'fi=<NO>' 'di=<NO>' 'lc=' 'rc=' 'ec=</NO>'"
  print -r -- "zstyle ':completion:*' list-separator '<D>'; unsetopt listambiguous; LISTMAX=0"
  print -r -- "show-line() { zle -I; print -r -- \"<LINE>\${BUFFER}</LINE>\" }; zle -N show-line; bindkey '^X^L' show-line"
  [[ -d $script ]] || print -r -- "source ${(q)script}"
  print -r -- "print -r -- \"<FRESH>\$\$ \$PPID</FRESH>\""
} > $setup
# Reads the shell's output into $got until it matches the pattern $1,
# waking whenever the shell writes. A shell that has written nothing it waits
# for in 5 minutes hangs: that is reported with what came.
await() {
  local chunk
  local -F deadline=$(( SECONDS + 300 ))
  got=""
  while [[ $got != $~1 ]]; do
    if zpty -r -t shell chunk; then
      got+=$chunk
    elif (( SECONDS > deadline )); then
      print -u2 -r -- "waited in vain for $1 after: ${(q+)got}"
      rm -f $setup
      exit 2
    else
      zselect -t 100 -r $shellfd
    fi
  done
}

for line in "$@"; do
  # A new shell for each line, so that nothing of the last one is left.
  zpty shell zsh -f -i
  shellfd=$REPLY
  zpty -w shell "source ${(q)setup}"
  await '*<FRESH>*</FRESH>*'
  pids=${${got#*<FRESH>}%%</FRESH>*}
  # Tab, then show the line.
  zpty -w -n shell "$line"$'\t\C-x\C-l'
  await '*</LINE>*'
  zpty -d shell
  # The hang-up does not wait: the shell, and the process that zpty started
  # it from, are gone once neither runs (a zombie has ended).
  for pid in ${=pids}; do
    while [[ -r /proc/$pid/stat && $(</proc/$pid/stat) != *') Z '* ]]; do
      zselect -t 1
    done
  done
  out=${got//$'\r'/}
  rest=${out%%<LINE>*}
  while [[ $rest == *'<NO>'*'</NO>'* ]]; do
    rest=${rest#*<NO>}
    word=${rest%%</NO>*}
    rest=${rest#*</NO>}
    word=${word%%<D>*}
    print -r -- "offered: ${word%%[[:space:]]#}"
  done
  print -r -- "line: ${${out##*<LINE>}%%</LINE>*}"
  print -r -- "--"
done
rm -f $setup
