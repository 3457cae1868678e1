#!/usr/bin/env bash
# Names the tests that ctest ran more than once in a run with `--repeat until-pass:N`, from
# that run's console output (ctest prints "Start N: name" for every attempt; its junit file
# keeps only the last one). A test that passed on a later attempt is flaky and is named so,
# instead of being hidden by the retry; one that failed every attempt is in ctest's own list.
#
#   scripts/retried-tests.sh CTEST_LOG      (prints nothing when no test was retried)
set -uo pipefail
log=${1:?usage: $0 CTEST_LOG}
[ -f "$log" ] || exit 0
failed=$(sed -n '/^The following tests FAILED:/,$p' "$log" | sed -n 's/^\s*[0-9]* - \(.*\) (.*)$/\1/p')
sed -n 's/^ *Start  *[0-9][0-9]*: \(.*\)$/\1/p' "$log" | sort | uniq -c | while read -r runs name; do
  [ "$runs" -gt 1 ] || continue
  if grep -qxF -- "$name" <<<"$failed"; then
    echo "retried: $name failed all $runs runs"
  else
    echo "retried: $name FLAKY: failed, then passed on run $runs"
  fi
done
