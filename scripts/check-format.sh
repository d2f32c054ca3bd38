#!/usr/bin/env bash
# Checks that the C++ lines a change touches are formatted as .clang-format
# says: the changes of a branch that main does not have yet (on main itself,
# those of the last commit unless it is a merge, whose changes were checked
# on their branch), and those not committed yet. Only the touched lines are
# checked, so older code is reformatted when it is next changed.
#
#   scripts/check-format.sh [BASE]     # BASE: a commit to compare with
#
# Prints what clang-format would change and exits 1 when anything would.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v git-clang-format >/dev/null || { echo "git-clang-format is missing (Debian package clang-format)" >&2; exit 2; }
base="${1:-}"
if [ -z "$base" ]; then
  base=$(git merge-base HEAD main 2>/dev/null || true)
  if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
    base=HEAD
    if [ -z "$(git rev-parse -q --verify HEAD^2 || true)" ] && git rev-parse -q --verify HEAD~1 >/dev/null; then
      base=HEAD~1
    fi
  fi
fi
out=$(git clang-format --binary clang-format --diff --extensions cpp,h "$base" -- src cli bench fuzz tests 2>&1) || true
case "$out" in
  "" | *"no modified files to format"* | *"did not modify any files"*)
    echo "format: the changed lines since ${base:0:12} are formatted"
    ;;
  *)
    printf '%s\n' "$out"
    echo "format: run  git clang-format ${base:0:12}  to format the changed lines" >&2
    exit 1
    ;;
esac
