#!/bin/bash
# Plots time per key against tree size from the data files that
# summarize_native.py and summarize_wine.py write, into
# bench/time_per_key.png: the stand-in on the left; Wine's registry on the
# right, regdel and both peers as lines over the sizes (both axes
# logarithmic; each panel's labelled ticks reach from the lowest point it
# draws to the highest, with a tick at or beyond each). Installs gnuplot
# (Debian gnuplot-nox) where it is missing.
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
# The axes of a panel from the data it draws: a file and its columns.
# Prints the gnuplot lines that set the labelled ticks and the ranges: powers
# of ten across, 1, 1.5, 2, 3, 5 and 7 times them up (finer steps where
# those give fewer than four), from the last tick at or below the lowest
# point to the first at or above the highest, so that every point lies
# between two labelled ticks; each range reaches a little beyond its ticks.
axes() {
  local file=$1
  shift
  awk -v cols="$*" '
    BEGIN { n = split(cols, c, " ") }
    /^#/ { next }
    {
      if (xlo == "" || $1 < xlo) xlo = $1
      if (xhi == "" || $1 > xhi) xhi = $1
      for (i = 1; i <= n; i++) {
        v = $(c[i])
        if (v == "NaN" || v == "") continue
        v += 0
        if (ylo == "" || v < ylo) ylo = v
        if (yhi == "" || v > yhi) yhi = v
      }
    }
    # The ticks from the last step at or below lo to the first at or above
    # hi, as gnuplot'"'"'s tic list; sets count, first and last.
    function ticks(lo, hi, steps,    m, k, s, v, n, all, i, j, out) {
      m = split(steps, s, " ")
      n = 0
      for (k = int(log(lo) / log(10)) - 2; k <= int(log(hi) / log(10)) + 2; k++)
        for (i = 1; i <= m; i++)
          all[++n] = s[i] * 10 ^ k
      first = 1
      for (i = 1; i <= n; i++)
        if (all[i] <= lo * 1.000001) first = i
      for (last = n; last > 1 && all[last - 1] >= hi * 0.999999; last--) {}
      count = last - first + 1
      out = ""
      for (j = first; j <= last; j++)
        out = out (out == "" ? "" : ", ") sprintf("\"%g\" %g", all[j], all[j])
      first = all[first]
      last = all[last]
      return "(" out ")"
    }
    END {
      xt = ticks(xlo, xhi, "1")
      gsub(/"[^"]*"/, "", xt)
      printf "set xtics %s\n", xt
      printf "set xrange [%g:%g]\n", first / 1.6, last * 1.6
      yt = ticks(ylo, yhi, "1 1.5 2 3 5 7")
      if (count < 4) yt = ticks(ylo, yhi, "1 1.2 1.5 2 2.5 3 4 5 6 7 8")
      printf "set ytics %s\n", yt
      printf "set yrange [%g:%g]\n", first / 1.1, last * 1.1
    }' "$file"
}
# One colour for each program across both panels, one point shape for each
# tree shape (filled where the output went to the capture or a file), one
# dash for each sink: solid to the capture or a file, dashed to /dev/null,
# dotted to a console.
regdel="#1f77b4" reg="#ff7f0e" tree="#9467bd"
# One line of the Wine panel: series, colour, point type, dash, title.
series() {
  printf '"%s" using 1:%s with linespoints lw 2 pt %s dt %s lc rgb "%s" title "%s"' \
    "$wine" "$(column "$1")" "$3" "$4" "$2" "$5"
}
wine_series="wide/file/regdel bushy/file/regdel wide/console/regdel bushy/console/regdel
  wide/file/reg bushy/file/reg wide/file/RegDeleteTreeW bushy/file/RegDeleteTreeW"
wine_columns=$(for s in $wine_series; do column "$s"; done | tr '\n' ' ')
wine_plot=$(
  series wide/file/regdel "$regdel" 7 1 "regdel, wide"
  printf ', \\\n  '
  series bushy/file/regdel "$regdel" 5 1 "regdel, bushy"
  printf ', \\\n  '
  series wide/console/regdel "$regdel" 6 3 "regdel, wide, to a console"
  printf ', \\\n  '
  series bushy/console/regdel "$regdel" 4 3 "regdel, bushy, to a console"
  printf ', \\\n  '
  series wide/file/reg "$reg" 7 1 "reg delete /f, wide"
  printf ', \\\n  '
  series bushy/file/reg "$reg" 5 1 "reg delete /f, bushy"
  printf ', \\\n  '
  series wide/file/RegDeleteTreeW "$tree" 7 1 "RegDeleteTreeW, wide"
  printf ', \\\n  '
  series bushy/file/RegDeleteTreeW "$tree" 5 1 "RegDeleteTreeW, bushy"
)

gnuplot <<GNUPLOT
set terminal pngcairo size 1400,650 font "DejaVu Sans,11"
set output "$out"
set multiplot layout 1,2
set logscale xy
set grid xtics ytics lc rgb "#dddddd"
set key box opaque font ",9"
set xlabel "keys in the tree"
set ylabel "time per deleted key (µs)"

set title "RegDelnode on the stand-in registry (median of repetitions)"
set key center right
$(axes "$native" 2 3 4 5 6 7)
set format x "10^{%L}"
plot "$native" using 1:2 with linespoints lw 2 pt 7 dt 1 lc rgb "$regdel" title "wide, capture", \\
     "$native" using 1:3 with linespoints lw 2 pt 6 dt 2 lc rgb "$regdel" title "wide, /dev/null", \\
     "$native" using 1:4 with linespoints lw 2 pt 5 dt 1 lc rgb "$regdel" title "bushy, capture", \\
     "$native" using 1:5 with linespoints lw 2 pt 4 dt 2 lc rgb "$regdel" title "bushy, /dev/null", \\
     "$native" using 1:6 with linespoints lw 2 pt 9 dt 1 lc rgb "$regdel" title "deep (chains of 250), capture", \\
     "$native" using 1:7 with linespoints lw 2 pt 8 dt 2 lc rgb "$regdel" title "deep (chains of 250), /dev/null"

set title "Wine 8 registry, output to a file unless named (median of runs, one CPU)"
set key top right
$(axes "$wine" "$wine_columns")
plot $wine_plot
unset multiplot
GNUPLOT
echo "wrote $out"
