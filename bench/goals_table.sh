#!/usr/bin/env bash
# Prints the table of goals at the end of `make bench`: the GOAL rows the
# benchmark programs printed into the log given (tab-separated: goal, figure,
# peer, ratio of ours to the peer's, met or not), in the order printed, and a
# pending row for each goal that no program measured yet.
set -euo pipefail
log=${1:?usage: goals_table.sh BENCH_LOG}
rows=$(grep -a '^GOAL	' "$log" | cut -f2- || true)
pending=(
  "4 board files: container write+save+read within 1.3 x write+fsync+read (10 MB, 200 MB, 1 GB)"
  "4 board files: board save within 3 x a copy with fsync (1, 10, 100 pages)"
  "4 board files: open, read every stream and draw the pages within 2 x reading the file once + pixman drawing them (1, 10, 100 pages)"
  "4 board files: open and read every stream within 1.3 x reading the file once (1, 10, 100 pages)"
  "4 opening: a board whose root is not an image part within 1.2 x one whose root is (1, 10, 100 pages)"
  "4 opening: its peak memory within 10 % of the board whose root is an image part (1, 10, 100 pages)"
)
for goal in "${pending[@]}"; do
  if ! grep -q "^${goal%% (*}" <<<"$rows"; then
    rows+=$'\n'"${goal}"$'\t-\t-\t-\tpending'
  fi
done
echo
echo "Goals (ratio: ours over the peer's; below 1 is faster than the peer)"
printf '%s\n' "$rows" | sed '/^$/d' | awk -F'\t' '
  BEGIN { printf "%-90s | %-40s | %-46s | %7s | %s\n", "goal", "figure", "peer", "ratio", "status";
          s = ""; for (i = 0; i < 203; ++i) s = s "-"; print s }
  { printf "%-90s | %-40s | %-46s | %7s | %s\n", $1, $2, $3, $4, $5 }'
