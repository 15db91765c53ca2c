#!/bin/bash
# Plots time per key against tree size from the data files that
# summarize_native.py and summarize_wine.py write, into
# bench/time_per_key.png: the stand-in on the left; Wine's registry on the
# right, regdel and both peers as lines over the sizes (both axes
# logarithmic). Installs gnuplot (Debian gnuplot-nox) where it is missing.
# Env: NATIVE, WINE (the data files: bench/results/*_time_per_key.dat),
#      OUT (bench/time_per_key.png).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
native=${NATIVE:-$here/results/native_time_per_key.dat}
wine=${WINE:-$here/results/wine_time_per_key.dat}
out=${OUT:-$here/time_per_key.png}
if ! command -v gnuplot >/dev/null; then
  if command -v apt-get >/dev/null; then
    bash "$here/../scripts/deps.sh" plot
  else
    echo "plot.sh needs gnuplot: install it from your system's packages (Debian: apt-get install gnuplot-nox)" >&2
    exit 1
  fi
fi

# The column of one series of the Wine data file, by its name in the
# header ("wide/file/regdel").
column() {
  local n
  n=$(sed -n '2s/^# //p' "$wine" | tr ' ' '\n' | grep -nx -F "$1" | cut -d: -f1)
  [ -n "$n" ] || {
    echo "no series $1 in $wine" >&2
    exit 1
  }
  echo "$n"
}
# One line of the Wine panel: series, colour, point type, dash, title.
series() {
  printf '"%s" using 1:%s with linespoints lw 2 pt %s dt %s lc rgb "%s" title "%s"' \
    "$wine" "$(column "$1")" "$3" "$4" "$2" "$5"
}
regdel="#1f77b4" reg="#ff7f0e" tree="#9467bd"
wine_plot=$(
  series wide/file/regdel "$regdel" 7 1 "regdel, wide"
  printf ', \\\n  '
  series wide/file/reg "$reg" 5 1 "reg delete /f, wide"
  printf ', \\\n  '
  series wide/file/RegDeleteTreeW "$tree" 9 1 "RegDeleteTreeW, wide"
  printf ', \\\n  '
  series bushy/file/regdel "$regdel" 6 2 "regdel, bushy"
  printf ', \\\n  '
  series bushy/file/reg "$reg" 4 2 "reg delete /f, bushy"
  printf ', \\\n  '
  series bushy/file/RegDeleteTreeW "$tree" 8 2 "RegDeleteTreeW, bushy"
  printf ', \\\n  '
  series wide/console/regdel "#2ca02c" 13 1 "regdel, wide, to a console"
  printf ', \\\n  '
  series bushy/console/regdel "#2ca02c" 12 2 "regdel, bushy, to a console"
)

gnuplot <<GNUPLOT
set terminal pngcairo size 1400,600 font "DejaVu Sans,11"
set output "$out"
set multiplot layout 1,2
set logscale xy
set grid xtics ytics mxtics mytics lc rgb "#dddddd"
set key top left box opaque font ",9"
set xlabel "keys in the tree"
set format x "10^{%L}"

set title "RegDelnode on the stand-in registry (median of repetitions)"
set ylabel "time per deleted key (µs)"
set xrange [500:2000000]
set yrange [0.5:100]
plot "$native" using 1:2 with linespoints lw 2 pt 7 lc rgb "#1f77b4" title "wide, capture", \
     "$native" using 1:3 with linespoints lw 2 pt 6 dt 2 lc rgb "#1f77b4" title "wide, /dev/null", \
     "$native" using 1:4 with linespoints lw 2 pt 5 lc rgb "#2ca02c" title "bushy, capture", \
     "$native" using 1:5 with linespoints lw 2 pt 4 dt 2 lc rgb "#2ca02c" title "bushy, /dev/null", \
     "$native" using 1:6 with linespoints lw 2 pt 9 lc rgb "#d62728" title "deep (chains of 250), capture", \
     "$native" using 1:7 with linespoints lw 2 pt 8 dt 2 lc rgb "#d62728" title "deep (chains of 250), /dev/null"

set title "Wine 8 registry, output to a file unless named (median of runs, one CPU)"
set key top right
set xrange [500:200000]
set yrange [20:1000]
plot $wine_plot
unset multiplot
GNUPLOT
echo "wrote $out"
