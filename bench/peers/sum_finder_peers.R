#!/usr/bin/Rscript
# MALDIquant's peak detection beside the sum peak finder, on the same
# 1,000,000-point profile: bench_toolbox_sum_peak_finder writes the profile
# and the peaks of its median-baseline search into a folder, and this script
# runs MALDIquant's median baseline (removeBaseline) and detectPeaks (local
# maxima above SNR times the MAD noise) on that profile, prints both times
# and how the two peak lists agree (peaks matched within three points,
# their position differences in points). Nothing is asserted.
#
#     KORU_SUM_FINDER_EXPORT=/tmp/sum_finder \
#         build/rel/bench/bench_toolbox_sum_peak_finder --benchmark_filter=MedianBaseline
#     Rscript bench/peers/sum_finder_peers.R /tmp/sum_finder
#
# Needs r-cran-maldiquant (Debian); nothing in the build runs it.
suppressPackageStartupMessages(library(MALDIquant))

args <- commandArgs(trailingOnly = TRUE)
folder <- if (length(args) > 0) args[1] else Sys.getenv("KORU_SUM_FINDER_EXPORT")
if (folder == "") {
  stop("give the folder the benchmark wrote (or set KORU_SUM_FINDER_EXPORT)")
}
profile <- read.table(file.path(folder, "profile.txt"), colClasses = c("numeric", "numeric"))
ours <- sort(scan(file.path(folder, "peaks.txt"), quiet = TRUE))
spectrum <- createMassSpectrum(mass = profile[[1]], intensity = profile[[2]])
spacing <- (max(profile[[1]]) - min(profile[[1]])) / (nrow(profile) - 1)

best <- function(f, repeats = 5) {
  min(replicate(repeats, system.time(f())[["elapsed"]])) * 1000
}
# The median baseline over 201 points, then local maxima over 21 points
# (the sum finder's window of about 10 points on either side) at 7.5 times
# the MAD noise (the sum finder's threshold 2.5 on its noise estimate of
# about three standard deviations).
baseline <- function() removeBaseline(spectrum, method = "median", halfWindowSize = 100)
flat <- baseline()
detect <- function() detectPeaks(flat, method = "MAD", halfWindowSize = 10, SNR = 7.5)
baselineMs <- best(baseline)
detectMs <- best(detect)
theirs <- sort(mass(detect()))

nearest <- function(values, targets) {
  sapply(values, function(v) targets[which.min(abs(targets - v))])
}
tolerance <- 3 * spacing
d <- (ours - nearest(ours, theirs)) / spacing
matched <- abs(d) <= 3
unmatchedTheirs <- sum(abs(theirs - nearest(theirs, ours)) > tolerance)

cat(sprintf("MALDIquant removeBaseline (median): %.1f ms\n", baselineMs))
cat(sprintf("MALDIquant detectPeaks (MAD, SNR 7.5): %.1f ms\n", detectMs))
cat(sprintf("MALDIquant baseline and detection: %.1f ms\n", baselineMs + detectMs))
cat(sprintf("peaks: sum finder %d, MALDIquant %d, matched %d; sum finder only %d, MALDIquant only %d\n",
            length(ours), length(theirs), sum(matched), sum(!matched), unmatchedTheirs))
cat(sprintf("position differences of matched peaks (points): median |d| %.3f, 95%% %.3f, largest %.3f\n",
            median(abs(d[matched])), quantile(abs(d[matched]), 0.95), max(abs(d[matched]))))
