#!/bin/bash
# Plots time per key against tree size from the data files that
# summarize_native.py and summarize_wine.py write, into
# bench/time_per_key.png: the stand-in on the left, Wine's registry on the
# right (both axes logarithmic).
set -euo pipefail
cd "$(dirname "$0")"
native=results/native_time_per_key.dat
wine=results/wine_time_per_key.dat
gnuplot <<GNUPLOT
set terminal pngcairo size 1400,600 font "DejaVu Sans,11"
set output "time_per_key.png"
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

set title "Wine 8 registry, pinned to one CPU (median of runs)"
set key top right
set xrange [5000:100000]
set format x "%.0s%c"
set yrange [20:1000]
# Columns: wide file (2-5), wide console (6-9), bushy file (10-13), bushy console (14-17);
# each regdel, regdel-unbuffered, reg, RegDeleteTreeW.
plot "$wine" using 1:2 with linespoints lw 2 pt 7 lc rgb "#1f77b4" title "regdel, wide, file", \
     "$wine" using 1:4 with linespoints lw 2 pt 5 lc rgb "#ff7f0e" title "reg delete /f, wide, file", \
     "$wine" using 1:5 with linespoints lw 2 pt 9 lc rgb "#9467bd" title "RegDeleteTreeW, wide, file", \
     "$wine" using 1:10 with linespoints lw 2 pt 6 dt 2 lc rgb "#1f77b4" title "regdel, bushy, file", \
     "$wine" using 1:12 with linespoints lw 2 pt 4 dt 2 lc rgb "#ff7f0e" title "reg delete /f, bushy, file", \
     "$wine" using 1:13 with linespoints lw 2 pt 8 dt 2 lc rgb "#9467bd" title "RegDeleteTreeW, bushy, file", \
     "$wine" using 1:6 with points pt 13 ps 2 lc rgb "#1f77b4" title "regdel, wide, console", \
     "$wine" using 1:7 with points pt 12 ps 2 lc rgb "#d62728" title "regdel-unbuffered, wide, console", \
     "$wine" using 1:14 with points pt 11 ps 2 lc rgb "#1f77b4" title "regdel, bushy, console", \
     "$wine" using 1:15 with points pt 10 ps 2 lc rgb "#d62728" title "regdel-unbuffered, bushy, console"
unset multiplot
GNUPLOT
echo "wrote bench/time_per_key.png"
