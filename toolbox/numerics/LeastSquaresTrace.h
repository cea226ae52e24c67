// Trace output of the plain-array least-squares routines (Householder,
// Givens, HFTI, NNLS). Every line goes through one process-wide sink that
// writes to standard output unless a caller installs another one, so that
// tests can capture the traces. The two levels are process-wide and
// nothing in the library changes them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace KORU::QOR
{

// Read by LSS_12 and LSS_HFTI; 1 by default (HFTI's two lines per call).
extern std::atomic<int32_t> LssTraceLevel;
// Read by NNLS; 0 by default (silent).
extern std::atomic<int32_t> NnlsTraceLevel;

using LeastSquaresTraceSink = std::function<void(const std::string&)>;

// Installs `sink` (an empty one restores standard output) and returns the
// previous sink.
LeastSquaresTraceSink SetLeastSquaresTraceSink(LeastSquaresTraceSink sink);

// Formats like printf and hands the text to the sink.
void LeastSquaresTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace KORU::QOR
