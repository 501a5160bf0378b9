# Shared by the stand-ins pkunzip, pkzip and DSZ, which source it (it is not
# a program): DOS-style paths as the door gives them, the check that keeps
# every path inside the current directory tree, and quiet failure.

# Byte order for sorting and ASCII-only case folding, whatever the host's locale.
export LC_ALL=C

# Ends the stand-in with the exit code given first. The message goes to
# standard error only when DINORO_VERBOSE is set: by default a stand-in
# prints nothing, since its output could reach the caller's screen.
fail() {
  local code="$1"
  shift
  if [[ -n "${DINORO_VERBOSE-}" ]]; then
    printf '%s: %s\n' "${0##*/}" "$*" >&2
  fi
  exit "$code"
}

# True when the path (DOS or native) leaves the current directory tree:
# empty, absolute, on a drive, or with a ".." component anywhere.
leaves_directory() {
  local path="${1//\\//}"
  [[ -z "$path" || "$path" == /* || "$path" =~ ^[A-Za-z]: ]] && return 0
  [[ "/$path/" == */../* ]]
}
