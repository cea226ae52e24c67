#!/usr/bin/Rscript
# Times MALDIquant's convex-hull baseline (removeBaseline with method
# "ConvexHull") on the spectra of bench_toolbox_baselines: 1,000,000 points
# over the masses 1000 + 0.01 i, a baseline 50 + 2000 exp(-i / 200000), and
# for the realistic spectrum noise of standard deviation 5 and 3,000
# Gaussian peaks (width 6 points, heights 50 to 5000; R's own random
# numbers, so the same kind of spectrum, not the same draws). The monotone
# spectrum is the pure decay, the same values as the benchmark's.
#
#     Rscript bench/peers/baseline_peers.R
#
# Needs r-cran-maldiquant (Debian); nothing in the build runs it.
suppressPackageStartupMessages(library(MALDIquant))

n <- 1000000
i <- 0:(n - 1)
mass <- 1000 + 0.01 * i
monotone <- 50 + 2000 * exp(-i / (n / 5))
set.seed(44)
realistic <- monotone + rnorm(n, 0, 5)
for (p in seq_len(3 * n / 1000)) {
  centre <- runif(1, 0, n)
  h <- runif(1, 50, 5000)
  lo <- max(0, floor(centre - 30))
  hi <- min(n - 1, floor(centre + 30))
  k <- lo:hi
  realistic[k + 1] <- realistic[k + 1] + h * exp(-0.5 * ((k - centre) / 6)^2)
}

best <- function(intensity, repeats = 5) {
  s <- createMassSpectrum(mass = mass, intensity = intensity)
  times <- replicate(repeats, system.time(removeBaseline(s, method = "ConvexHull"))[["elapsed"]])
  min(times) * 1000
}

cat(sprintf("MALDIquant ConvexHull, realistic: %.1f ms\n", best(realistic)))
cat(sprintf("MALDIquant ConvexHull, monotone: %.1f ms\n", best(monotone)))
