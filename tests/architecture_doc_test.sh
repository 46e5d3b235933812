#!/usr/bin/env bash
# ARCHITECTURE.md names only what exists: every backticked path, file, type and name in it is
# looked for in the source tree. A path (holding "/") must exist from the top of the tree; a
# bare file name must be some file's name; a suffix (`-posix.cc`) must end some file's name; a
# type (a name that begins with a capital letter, or the part before "::") must be declared as a
# class, struct, enum or alias; any other name (a function, a member, a constant, a variable)
# must be a word of the sources. Then the same check must refuse a page of made-up names, each
# one, so that it cannot pass by finding nothing.
#   architecture_doc_test.sh <source dir>
set -euo pipefail

source_dir=$(cd "$1" && pwd)
roots=(src tests tools bench fuzz cmake docs)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cd "$source_dir"
# Every file of the tree the names are looked for in, once, and the sources' text.
find "${roots[@]}" -type f >"$scratch/files"
find src tests tools bench fuzz -type f \( -name '*.h' -o -name '*.cc' -o -name '*.in' \) \
  -print0 | xargs -0 cat >"$scratch/sources"

# Prints one line for each name of the page ($1) that the tree does not have.
missing_names() {
  local token part
  grep -o '`[^`]*`' "$1" | tr -d '`' | sort -u | while IFS= read -r token; do
    case $token in
      *' '* | '#'* | /*) continue ;;  # a command, a preprocessor line, a path of the machine
    esac
    if [[ $token == */* ]]; then
      # A path from the top of the tree; a folder may end in "/", a pattern may hold "*".
      compgen -G "${token%/}" >/dev/null || echo "no such path: $token"
    elif [[ $token =~ ^[-_][A-Za-z0-9_.-]+\.[a-z]+$ ]]; then
      grep -q -- "$token\$" "$scratch/files" || echo "no file ends in: $token"
    elif [[ $token =~ ^[A-Za-z0-9_.-]+\.(h|cc|sh|md|txt|cmake|in|cmd)$ ]]; then
      grep -q -- "/$token\$" "$scratch/files" || echo "no such file: $token"
    elif [[ $token =~ ^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*(\(\))?$ ]]; then
      token=${token%()}
      local first=${token%%::*}
      if [[ $first =~ ^[A-Z][A-Za-z0-9]*[a-z][A-Za-z0-9]*$ ]]; then
        grep -Eq "\b(class|struct|enum class|enum|using)[[:space:]]+$first\b" "$scratch/sources" ||
          echo "no such type: $first (in $token)"
      else
        grep -qw -- "$first" "$scratch/sources" || echo "no such name: $first"
      fi
      for part in $(sed 's/::/ /g' <<<"${token#*::}"); do
        [[ $token == *::* ]] || break
        grep -qw -- "$part" "$scratch/sources" || echo "no such name: $part (in $token)"
      done
    fi
  done
}

failures=0
found=$(missing_names ARCHITECTURE.md)
if [[ -n $found ]]; then
  echo "ARCHITECTURE.md names what the tree does not have:"
  echo "$found"
  failures=1
fi

# The check itself: a page of names that are not there must have each of them refused.
cat >"$scratch/made_up.md" <<'EOF'
The folder `src/nowhere/`, the file `src/base/nowhere.h`, the test `nowhere_test.cc`, the half
`-nowhere.cc`, the type `NoSuchType`, the word `Ctrl` (in comments, but no type), the member
`Platform::noSuchMember`, the function `noSuchFunction`, and what does exist: `src/base/`,
`RunEnd`, `Platform::interrupt()`, `make test`.
EOF
refused=$(missing_names "$scratch/made_up.md")
for name in src/nowhere/ src/base/nowhere.h nowhere_test.cc -nowhere.cc NoSuchType Ctrl \
  noSuchMember noSuchFunction; do
  grep -qF -- "$name" <<<"$refused" || { echo "the check let a made-up name pass: $name"; failures=1; }
done
if [[ $(wc -l <<<"$refused") -ne 8 ]]; then
  echo "the check refused what exists as well:"
  echo "$refused"
  failures=1
fi
exit $failures
