# Sourced, not run. The one sandbox for everything that drives the program
# with random input or lets it delete files: Qt's file dialog deletes what
# is selected on Delete (folders with their contents), and a monkey run as
# root once saved a file into / and deleted /lib. Inside, the whole file
# system is read-only except the work folder (and a private /tmp), the
# program runs as user 65534 in a PID namespace of its own, and it dies with
# the script. There is no way around it: without bubblewrap, or when the
# sandbox cannot start, the caller gets a message and a failure.
#
#   source scripts/sandbox.sh
#   kelvora_sandbox_check || exit 1
#   kelvora_sandbox WORK PROGRAM [ARGS...]
#
# WORK is given to user 65534, who must be able to write there; TMPDIR
# points into it (WORK/.tmp), since the private /tmp is root's. The X
# server's socket folder is bound in when it exists, so that a program can
# reach a display started outside. KELVORA_SANDBOX_BIND may name more
# folders to bind read-write (separated by colons), each given to 65534
# too; the build folders stay read-only.

kelvora_sandbox_uid=65534

# The project, which the program and its data come from.
kelvora_sandbox_project="$(realpath "$(dirname "${BASH_SOURCE[0]}")/..")"

# The sandbox's command line for a work folder, in the array
# kelvora_sandbox_command; the program and its arguments follow it.
_kelvora_sandbox_command() {
  local work extra
  work="$(realpath "$1")"
  kelvora_sandbox_command=(bwrap --ro-bind / / --dev /dev --proc /proc --tmpfs /tmp)
  _kelvora_sandbox_hidden=(/tmp)
  # The project may be checked out below /tmp, which the private /tmp
  # hides, or below a folder user 65534 may not pass through: it is made
  # reachable, read-only, at its own path.
  _kelvora_sandbox_reach "$kelvora_sandbox_project" --ro-bind
  _kelvora_sandbox_reach "$work" --bind
  if [[ -n "${KELVORA_SANDBOX_BIND:-}" ]]; then
    local IFS=:
    for extra in $KELVORA_SANDBOX_BIND; do
      [[ -n "$extra" ]] && _kelvora_sandbox_reach "$(realpath "$extra")" --bind
    done
  fi
  [[ -d /tmp/.X11-unix ]] && kelvora_sandbox_command+=(--bind /tmp/.X11-unix /tmp/.X11-unix)
  kelvora_sandbox_command+=(--unshare-pid --die-with-parent --)
  if [[ "$(id -u)" -eq 0 ]]; then
    kelvora_sandbox_command+=(setpriv --reuid="$kelvora_sandbox_uid" --regid="$kelvora_sandbox_uid" --clear-groups)
  fi
  # The private /tmp belongs to root; temporary files go to the work folder.
  kelvora_sandbox_command+=(env "TMPDIR=$work/.tmp")
}

# Makes a folder reachable for user 65534 at its own path, bound with the
# given bwrap option (--bind writable, --ro-bind read-only). The folders
# leading to it that are hidden (the private /tmp) or closed to others
# (a home folder of mode 0700) are replaced by an empty folder open to
# 65534, with the path down to it made anew, so nothing else of them is
# seen; elsewhere the path is the system's own.
_kelvora_sandbox_reach() {
  local path="$1" how="$2" base="" prefix="" part mode hidden
  local IFS=/
  for part in ${path#/}; do
    prefix="$prefix/$part"
    [[ "$prefix" == "$path" ]] && break
    for hidden in "${_kelvora_sandbox_hidden[@]}"; do
      [[ "$prefix" == "$hidden" ]] && base="$prefix"
    done
    [[ -n "$base" ]] && break
    mode="$(stat -c %a "$prefix" 2>/dev/null || echo 0)"
    if (( (8#$mode & 1) == 0 )); then
      kelvora_sandbox_command+=(--perms 0755 --tmpfs "$prefix")
      _kelvora_sandbox_hidden+=("$prefix")
      base="$prefix"
      break
    fi
  done
  if [[ -n "$base" ]]; then
    local step="$base"
    for part in $(dirname "${path#"$base"/}"); do
      [[ "$part" == . ]] && continue
      step="$step/$part"
      kelvora_sandbox_command+=(--perms 0755 --dir "$step")
    done
    kelvora_sandbox_command+=("$how" "$path" "$path")
  elif [[ "$how" == --bind ]]; then
    kelvora_sandbox_command+=(--bind "$path" "$path")
  fi
}

# Whether the sandbox is there and starts; says why not on stderr.
kelvora_sandbox_check() {
  if ! command -v bwrap >/dev/null 2>&1; then
    echo "sandbox: bubblewrap (bwrap) is missing; install the package bubblewrap (scripts/deps.sh does)." >&2
    echo "sandbox: refusing to drive the program without it." >&2
    return 1
  fi
  if [[ "$(id -u)" -eq 0 ]] && ! command -v setpriv >/dev/null 2>&1; then
    echo "sandbox: setpriv (util-linux) is missing, so the program cannot drop root." >&2
    return 1
  fi
  local probe out
  probe="$(mktemp -d "${TMPDIR:-/tmp}/kelvora-sandbox-check.XXXXXX")"
  _kelvora_sandbox_prepare "$probe"
  _kelvora_sandbox_command "$probe"
  if ! out="$("${kelvora_sandbox_command[@]}" sh -c 'id -u' 2>&1)" || [[ "$out" != "$kelvora_sandbox_uid" && "$(id -u)" -eq 0 ]]; then
    echo "sandbox: bubblewrap does not start here: $out" >&2
    echo "sandbox: refusing to drive the program without it." >&2
    rm -rf "$probe"
    return 1
  fi
  rm -rf "$probe"
}

# The work folder (and the extra binds) writable by the sandbox's user.
_kelvora_sandbox_prepare() {
  local extra
  mkdir -p "$1/.tmp"
  if [[ "$(id -u)" -eq 0 ]]; then
    chown -R "$kelvora_sandbox_uid:$kelvora_sandbox_uid" "$1"
    if [[ -n "${KELVORA_SANDBOX_BIND:-}" ]]; then
      local IFS=:
      for extra in $KELVORA_SANDBOX_BIND; do
        [[ -n "$extra" ]] && chown -R "$kelvora_sandbox_uid:$kelvora_sandbox_uid" "$extra"
      done
    fi
  fi
}

# Runs PROGRAM in the sandbox with WORK writable; its exit status is the
# program's. Refuses (status 1) when the sandbox is not usable, and never
# runs the program bare.
kelvora_sandbox() {
  local work="$1"
  shift
  if [[ ! -d "$work" ]]; then
    echo "sandbox: the work folder $work does not exist" >&2
    return 1
  fi
  case "$(realpath "$work")" in
    / | /usr | /usr/* | /etc | /etc/* | /bin | /lib | /lib64 | /sbin | /boot | /proc | /sys | /dev)
      echo "sandbox: $work cannot be a work folder" >&2
      return 1 ;;
  esac
  command -v bwrap >/dev/null 2>&1 || { kelvora_sandbox_check; return 1; }
  _kelvora_sandbox_prepare "$work"
  _kelvora_sandbox_command "$work"
  "${kelvora_sandbox_command[@]}" "$@"
}

# The host's process id of PROGRAM started in the sandbox whose bwrap has
# the id given (the program sees another one in its namespace); empty while
# it is not running yet.
kelvora_sandbox_program_pid() {
  local root="$1" program pid ppid queue=("$1")
  program="$(realpath "$2")"
  while ((${#queue[@]})); do
    local next=()
    for ppid in "${queue[@]}"; do
      for pid in $(ps -o pid= --ppid "$ppid" 2>/dev/null); do
        if [[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" == "$program" ]]; then
          echo "$pid"
          return 0
        fi
        next+=("$pid")
      done
    done
    queue=("${next[@]}")
  done
  return 0
}
