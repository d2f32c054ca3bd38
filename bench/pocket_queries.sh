#!/bin/bash
# Whole-process runs of kestrava-cli on pocket queries as they arrive:
#   - a 10,000-cache pocket query (caches and waypoint file) loaded from its
#     ZIP archive against the same pair unpacked;
#   - ten 1,000-cache files with half their caches in common (file k holds
#     the codes k*500 to k*500+999) merged into one list, against the same
#     10,000 caches read from one file.
# Each command runs RUNS times after a warm-up; the medians of elapsed and CPU
# (user + system) seconds are printed, and the ratios of the CPU medians,
# which hold on a machine busy with other work.
#
#   bench/pocket_queries.sh [BUILD-FOLDER] [RUNS]
set -euo pipefail

build=${1:-build}
runs=${2:-5}
gen="$build/bench/kestrava-gpxgen"
cli="$build/Kestrava/kestrava-cli"
dir="${KESTRAVA_BENCH_DIR:-/tmp/kestrava-bench}/pocket-queries"
mkdir -p "$dir/data"

[ -s "$dir/pq.gpx" ] || "$gen" 10000 "$dir/pq.gpx" 1 --wpts
[ -s "$dir/pq.zip" ] || (cd "$dir" && python3 -c '
import zipfile
with zipfile.ZipFile("pq.zip.part", "w", zipfile.ZIP_DEFLATED) as archive:
    archive.write("pq.gpx")
    archive.write("pq-wpts.gpx")
' && mv pq.zip.part pq.zip)
[ -s "$dir/all.gpx" ] || "$gen" 10000 "$dir/all.gpx" 1
parts=()
for k in 0 1 2 3 4 5 6 7 8 9; do
  [ -s "$dir/part$k.gpx" ] || "$gen" 1000 "$dir/part$k.gpx" $((k + 1)) --first=$((k * 500))
  parts+=("$dir/part$k.gpx")
done

# median ELAPSED CPU of RUNS runs of the command, after one not counted
measure() {
  local times=()
  "$@" >/dev/null 2>&1
  for _ in $(seq "$runs"); do
    # time's report goes to a file of its own: the command's output is dropped.
    /usr/bin/time -f '%e %U %S' -o "$dir/time.txt" "$@" >/dev/null 2>&1
    times+=("$(tail -1 "$dir/time.txt")")
  done
  printf '%s\n' "${times[@]}" | awk '{ print $1, $2 + $3 }' | sort -n -k2 |
    awk '{ e[NR] = $1; c[NR] = $2 } END { m = int((NR + 1) / 2); print e[m], c[m] }'
}

# The tool itself is timed (time cannot run a shell function).
list=("$cli" list --data "$dir/data" --quiet)

echo "command: elapsed s, cpu s (medians of $runs)"
unpacked=$(measure "${list[@]}" "$dir/pq.gpx")
echo "list pq.gpx (with pq-wpts.gpx): $unpacked"
zipped=$(measure "${list[@]}" "$dir/pq.zip")
echo "list pq.zip: $zipped"
one=$(measure "${list[@]}" "$dir/all.gpx")
echo "list all.gpx (10,000 caches): $one"
merged=$(measure "${list[@]}" "${parts[@]}")
echo "list part0.gpx ... part9.gpx (10 x 1,000, 5,500 distinct): $merged"
awk -v a="$zipped" -v b="$unpacked" 'BEGIN { split(a, x, " "); split(b, y, " "); printf "zip / unpacked (elapsed): %.3f\n", x[1] / y[1] }'
awk -v a="$zipped" -v b="$unpacked" 'BEGIN { split(a, x, " "); split(b, y, " "); printf "zip / unpacked (cpu): %.3f\n", x[2] / y[2] }'
awk -v a="$merged" -v b="$one" 'BEGIN { split(a, x, " "); split(b, y, " "); printf "ten merged / one file (cpu): %.3f\n", x[2] / y[2] }'
