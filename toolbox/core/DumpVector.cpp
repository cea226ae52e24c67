#include "toolbox/core/DumpVector.h"

#include "toolbox/core/DumpFile.h"

#include <algorithm>

namespace KORU::QOR::UNSUPPORTED
{

int32_t DumpVector(const char* fileName, const std::vector<double>& x, const std::vector<double>& y)
{
    return WriteDumpFile(fileName, [&](std::ostream& out) {
        out.precision(16);
        const size_t rows = std::min(x.size(), y.size());
        for (size_t i = 0; i < rows; ++i)
        {
            out << x[i] << ' ' << y[i] << '\n';
        }
        return kDumpWritten;
    });
}

} // namespace KORU::QOR::UNSUPPORTED
