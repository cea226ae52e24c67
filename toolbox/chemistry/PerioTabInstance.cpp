// The process-wide periodic table and its user table path.
#include "toolbox/chemistry/PerioTab.h"

#include "toolbox/core/PerioTabSource.h"

#include <fstream>
#include <mutex>

namespace KORU::QOR
{

namespace
{

struct PerioTabHolder
{
    std::mutex mutex;
    std::shared_ptr<CPerioTab> table;
    std::string path;
};

PerioTabHolder& Holder()
{
    static PerioTabHolder holder;
    return holder;
}

} // namespace

std::shared_ptr<CPerioTab> CPerioTab::GetInstance()
{
    PerioTabHolder& holder = Holder();
    // One lock for first use and for the path setting: two analyses on two
    // threads get one table.
    const std::lock_guard<std::mutex> lock(holder.mutex);
    if (!holder.table)
    {
        // A table with the built-in data goes into the holder first, so that
        // a user table with an error leaves the built-in table in use.
        holder.table = std::make_shared<CPerioTab>(*GetBuiltInTable());
        if (!holder.path.empty())
        {
            std::ifstream in(holder.path);
            if (in.is_open())
            {
                // Read into a fresh table and install it only when the whole
                // file was read; an error reaches the caller.
                auto withUserTable = std::make_shared<CPerioTab>(*GetBuiltInTable());
                withUserTable->Read(in, true);
                holder.table = withUserTable;
            }
        }
    }
    return holder.table;
}

void RegisterPerioTabSource()
{
    SetPerioTabSource(&CPerioTab::GetBuiltInTable);
}

void SetPerioTabPath(const std::string& path)
{
    PerioTabHolder& holder = Holder();
    const std::lock_guard<std::mutex> lock(holder.mutex);
    holder.path = path;
    holder.table.reset();
}

bool IsPerioTabLoaded(const std::shared_ptr<const CPerioTab>& table)
{
    return table && table->GetStatus() == CPerioTab::kStatusLoaded;
}

} // namespace KORU::QOR
