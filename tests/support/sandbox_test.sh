#!/usr/bin/env bash
# The sandbox that the monkey and every random-input test run the program
# in (scripts/sandbox.sh), through the very function they call: what runs
# inside cannot create a file in / nor delete anything outside its work
# folder, even where the permissions alone would let it, runs as 65534,
# and can write in its work folder. Without bwrap, or with one that does
# not start, the function refuses and runs nothing. Skips (77) when bwrap
# is missing.
#   bash sandbox_test.sh SANDBOX_SH SCRATCH_FOLDER
set -uo pipefail
sandbox_sh="$1"
scratch="$2"
command -v bwrap >/dev/null 2>&1 || { echo "SKIP: bubblewrap (bwrap) is not installed"; exit 77; }
# shellcheck source=../../scripts/sandbox.sh
source "$sandbox_sh"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

rm -rf "$scratch"
mkdir -p "$scratch/work" "$scratch/outside/folder"
work="$scratch/work"
# Open to everyone, so that only the sandbox, not the permissions, keeps
# the program from them.
echo keep >"$scratch/outside/file"
echo keep >"$scratch/outside/folder/inner"
chmod 777 "$scratch/outside" "$scratch/outside/folder"
chmod 666 "$scratch/outside/file" "$scratch/outside/folder/inner"
probe="/kelvora-sandbox-probe-$$"
[[ -e "$probe" ]] && { echo "FAIL: $probe exists before the test"; exit 1; }

kelvora_sandbox_check || fail "the sandbox does not start here"

# A file in /.
if kelvora_sandbox "$work" sh -c "touch '$probe'" 2>/dev/null; then
  fail "touch $probe succeeded in the sandbox"
fi
if [[ -e "$probe" ]]; then
  fail "$probe appeared"
  rm -f "$probe"
fi

# Deleting outside the work folder: a file, a folder with its contents, and
# a new file beside them.
if kelvora_sandbox "$work" sh -c "rm '$scratch/outside/file'" 2>/dev/null; then
  fail "deleting a file outside the work folder succeeded"
fi
if kelvora_sandbox "$work" sh -c "rm -r '$scratch/outside/folder'" 2>/dev/null; then
  fail "deleting a folder outside the work folder succeeded"
fi
if kelvora_sandbox "$work" sh -c "echo x >'$scratch/outside/new'" 2>/dev/null; then
  fail "writing outside the work folder succeeded"
fi
[[ "$(cat "$scratch/outside/file" 2>/dev/null)" == keep ]] || fail "the file outside is gone or changed"
[[ "$(cat "$scratch/outside/folder/inner" 2>/dev/null)" == keep ]] || fail "the folder outside lost its contents"
[[ -e "$scratch/outside/new" ]] && fail "a file appeared outside the work folder"

# The user inside, when started by root.
if [[ "$(id -u)" -eq 0 ]]; then
  uid="$(kelvora_sandbox "$work" id -u 2>&1)"
  [[ "$uid" == 65534 ]] || fail "the program runs as '$uid', not 65534"
fi

# The work folder is writable, a folder in it deletable, and a temporary
# file has a place.
mkdir -p "$work/folder" && echo x >"$work/folder/inner"
if ! kelvora_sandbox "$work" sh -c "echo made >'$work/made' && rm -rf '$work/folder' && mktemp >/dev/null"; then
  fail "writing in the work folder failed"
fi
[[ "$(cat "$work/made" 2>/dev/null)" == made ]] || fail "the file written in the work folder is not there"
[[ -e "$work/folder" ]] && fail "the folder in the work folder was not deleted"

# No bubblewrap on the PATH: a refusal that says so, and nothing run bare.
nobwrap="$scratch/nobwrap-bin"
mkdir -p "$nobwrap"
for tool in sh touch id mktemp rm chown realpath mkdir env setpriv dirname cat; do
  ln -sf "$(command -v "$tool")" "$nobwrap/$tool"
done
message="$(PATH="$nobwrap" kelvora_sandbox "$work" touch "$work/bare" 2>&1)"
status=$?
[[ $status -eq 1 ]] || fail "without bwrap the sandbox gave status $status, not 1"
[[ -e "$work/bare" ]] && fail "without bwrap the program ran bare"
[[ "$message" == *bubblewrap* ]] || fail "without bwrap the message does not say why: '$message'"

# A bwrap that fails to start: the check says so.
broken="$scratch/broken-bin"
mkdir -p "$broken"
printf '#!/bin/sh\necho "bwrap: No permissions to create new namespace" >&2\nexit 1\n' >"$broken/bwrap"
chmod +x "$broken/bwrap"
message="$(PATH="$broken:$PATH" kelvora_sandbox_check 2>&1)" && fail "the check passed with a bwrap that cannot start"
[[ "$message" == *"does not start"* ]] || fail "a failing bwrap is not reported: '$message'"

rm -rf "$scratch"
if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS: the sandbox keeps / and everything outside the work folder"
