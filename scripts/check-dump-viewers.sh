#!/usr/bin/env bash
# Hands one sample of each viewer-facing debug dump to the program it is
# meant for: the Octave scripts to octave-cli, the plot files to gnuplot,
# the HTML report to tidy and the LaTeX table to pdflatex. A program that
# is not installed is skipped with a note; none of them is a dependency of
# the build. Not run by ctest.
#
#   scripts/check-dump-viewers.sh [build-dir]     (default build/test)
set -u
build="${1:-build/test}"
samples="$build/tests/toolbox/tools/dump_samples"
if [[ ! -x "$samples" ]]; then
    echo "check-dump-viewers: $samples is missing; build the target dump_samples first" >&2
    exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if ! "$samples" "$work"; then
    echo "check-dump-viewers: the samples were not written" >&2
    exit 1
fi

failed=0
ran=0
report() { # name status detail
    if [[ "$2" == ok ]]; then
        echo "ok      $1"
    else
        echo "FAILED  $1: $3"
        failed=1
    fi
}
skip() { echo "skipped $1 (not installed)"; }

if command -v octave-cli >/dev/null; then
    for script in contour_1 surface_2 masstime; do
        ran=1
        if out="$(cd "$work" && octave-cli --no-gui --no-window-system --eval \
            "graphics_toolkit('gnuplot'); set(0, 'defaultfigurevisible', 'off'); run('$work/$script.m'); print('-dsvg', '$work/$script.svg');" 2>&1)" &&
            [[ -s "$work/$script.svg" ]]; then
            report "octave-cli $script.m" ok
        else
            report "octave-cli $script.m" failed "$out"
        fi
    done
else
    skip octave-cli
fi

if command -v gnuplot >/dev/null; then
    for data in spectrum sticks boxes comb spikes peaksticks; do
        ran=1
        if out="$(gnuplot -e "set terminal dumb; plot '$work/$data.dat' using 1:2 with lines notitle" 2>&1)"; then
            report "gnuplot $data.dat" ok
        else
            report "gnuplot $data.dat" failed "$out"
        fi
    done
else
    skip gnuplot
fi

if command -v tidy >/dev/null; then
    ran=1
    # tidy exits 0 without remarks, 1 with warnings only, 2 with errors.
    out="$(tidy -q -e "$work/report.html" 2>&1)"
    case $? in
    0) report "tidy report.html" ok ;;
    1) report "tidy report.html" ok; echo "$out" | sed 's/^/        /' ;;
    *) report "tidy report.html" failed "$out" ;;
    esac
else
    skip tidy
fi

if command -v pdflatex >/dev/null; then
    ran=1
    if out="$(cd "$work" && pdflatex -interaction=nonstopmode -halt-on-error table.tex 2>&1)" && [[ -s "$work/table.pdf" ]]; then
        report "pdflatex table.tex" ok
    else
        report "pdflatex table.tex" failed "$(echo "$out" | grep -A3 '^!' | head -20)"
    fi
else
    skip pdflatex
fi

[[ $ran == 1 ]] || echo "check-dump-viewers: no viewer program is installed; nothing was checked"
exit $failed
