# The boards that both byte-for-byte comparisons write (tests/windows/cross_check.sh, a cross
# build against the native one; tools/compare_builds.sh, a build against the one before it), as
# descriptions for veldir-board. Sourced; defines variables only.

# A visible base with an extended description and a hidden one; each damage below is made to it
# in turn.
# shellcheck disable=SC2034  # used by the scripts that source this file
base_board='status path="data/"
base "General" file="GENERAL"
  entry "ONE.ZIP" "first" blocks=8
  extended "Line one" "Line two"
  entry "TWO.ZIP" "second" blocks=16
base "Hidden" file="HIDDEN" access="S90"
  entry "SECRET.ZIP" "never" blocks=1'

# Short files, trailing partial records, header counts and extended-description indexes out of
# range, missing files.
# shellcheck disable=SC2034
damages=(
  'truncate "status.dat" 5665'
  'truncate "status.dat" 0'
  'truncate "data/uploads.dat" 236'
  'truncate "data/uploads.dat" 0'
  'truncate "data/GENERAL.dir" 145'
  'truncate "data/HIDDEN.dir" 3'
  'truncate "data/verbose.dat" 1'
  'append "status.dat" 5665'
  'append "data/uploads.dat" 236'
  'append "data/GENERAL.dir" 145'
  'append "data/verbose.dat" 203'
  'patch "data/GENERAL.dir" 79 "\xFF\x7F"'
  'patch "data/GENERAL.dir" 79 "\xFF\xFF"'
  'patch "data/GENERAL.dir" 79 "\x00\x80"'
  'patch "data/GENERAL.dir" 79 "\x00\x00"'
  'patch "data/GENERAL.dir" 277 "\xF9\xFF\xFF\xFF"'
  'patch "data/GENERAL.dir" 277 "\x00\x00\x00\x80"'
  'patch "data/GENERAL.dir" 277 "\x01\x00\x00\x00"'
  'patch "data/GENERAL.dir" 277 "\xFF\xFF\xFF\x7F"'
  'remove "status.dat"'
  'remove "data/uploads.dat"'
  'remove "data/verbose.dat"'
  'remove "data/GENERAL.dir"'
)

# A data path whose folder ends in a dot, and a base's folder that ends in a blank: no folder of
# either name is there (Windows drops the dot itself); the board's rule finds data and
# data/extra.
# shellcheck disable=SC2034
dots_board='status path="data./"
base "General" file="GENERAL"
  entry "ONE.ZIP" "found through data."
base "More" file="extra /MORE"
  entry "TWO.ZIP" "found through extra "
rename "data./uploads.dat" "data/uploads.dat"
rename "data./verbose.dat" "data/verbose.dat"
rename "data./GENERAL.dir" "data/GENERAL.dir"
rename "data./extra /MORE.dir" "data/extra/MORE.dir"'
