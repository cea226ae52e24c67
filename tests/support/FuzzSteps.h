// Steps that the fuzz entries share: a step that may fail
// with the exceptions a hostile file may cause, and the values of one
// profile or line data object in every form.
#pragma once

#include "objectmodel/ZopException.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

namespace KORU::TEST
{

// Runs one step; the standard exceptions (the library's families derive
// from them) and the object model's exceptions end only that step.
inline void FuzzStep(const std::function<void()>& step)
{
    try
    {
        step();
    }
    catch (const std::exception&)
    {
    }
    catch (const Koru::ZOP::CZOPPtr<Koru::ZOP::IException>&)
    {
    }
}

// Takes out every value of a data object (profile or line): intensities in
// each form, masses, raw axis and range.
template <typename Data> void FuzzTakeValues(Data& data)
{
    std::vector<double> values;
    std::vector<float> floats;
    std::vector<int32_t> integers;
    std::vector<uint32_t> unsigneds;
    double low = 0;
    double high = 0;
    FuzzStep([&] { data.GetIntensity(values); });
    FuzzStep([&] { data.GetIntensityReal32(floats); });
    FuzzStep([&] { data.GetIntensityInt32(integers); });
    FuzzStep([&] { data.GetIntensityOther(unsigneds); });
    FuzzStep([&] { data.GetMZ(values); });
    FuzzStep([&] { data.GetRawAxis(values); });
    FuzzStep([&] { data.GetRange(low, high); });
}

} // namespace KORU::TEST
