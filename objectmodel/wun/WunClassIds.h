// Class ids of the calibration-interface library's classes. Every class is
// registered in the object model's version "2.1.73.0".
#pragma once

#include "objectmodel/ZopGuid.h"

namespace Koru::WUN
{

// The object-model version in which every class of the library is registered.
inline constexpr const char* WunClassVersion = "2.1.73.0";

// {E0AF1A4D-52A3-481F-90A2-3AE9CAB5AB68}: offers ICalibrationTransformatorFactory.
inline constexpr ZOP::ZOP_GUID CalibrationTransformatorFactoryClassId{
    0xE0AF1A4D, 0x52A3, 0x481F, {0x90, 0xA2, 0x3A, 0xE9, 0xCA, 0xB5, 0xAB, 0x68}};

// {6F53011E-F635-45CE-98B3-AA4B69A44247}: offers
// ICalibrationTransformatorFactorySerialization.
inline constexpr ZOP::ZOP_GUID CalibrationTransformatorFactorySerializationClassId{
    0x6F53011E, 0xF635, 0x45CE, {0x98, 0xB3, 0xAA, 0x4B, 0x69, 0xA4, 0x42, 0x47}};

// {C65AA12C-26FB-473F-9A76-9890E987FC2A}: offers ICalibrationTemperatureCompensator.
inline constexpr ZOP::ZOP_GUID CalibrationTemperatureCompensatorClassId{
    0xC65AA12C, 0x26FB, 0x473F, {0x9A, 0x76, 0x98, 0x90, 0xE9, 0x87, 0xFC, 0x2A}};

// {78A69F69-FC7B-4CE3-8B69-7A0808A0E950}: temperature-compensated
// first-order TOF functional constants, created with the arguments
// (Real64 c0, Real64 c1, Real64 c2, Real64Array calibration temperatures,
// Real64Array factors, Int32 compensation mode).
inline constexpr ZOP::ZOP_GUID TOFTemperatureCompensationConstantsClassId{
    0x78A69F69, 0xFC7B, 0x4CE3, {0x8B, 0x69, 0x7A, 0x08, 0x08, 0xA0, 0xE9, 0x50}};

// {835056C9-3EA3-4763-8667-E63888C2D498}: offers ICalibrationTOFUtilities.
inline constexpr ZOP::ZOP_GUID CalibrationTOFUtilitiesClassId{
    0x835056C9, 0x3EA3, 0x4763, {0x86, 0x67, 0xE6, 0x38, 0x88, 0xC2, 0xD4, 0x98}};

// {2C933020-4570-4274-8F09-6539C9FDD31F}: a transformator restricted to an
// index window, created with the arguments (transformator, Real64 lower,
// Real64 upper).
inline constexpr ZOP::ZOP_GUID CalibrationTransformatorIndexBoundsCheckerClassId{
    0x2C933020, 0x4570, 0x4274, {0x8F, 0x09, 0x65, 0x39, 0xC9, 0xFD, 0xD3, 0x1F}};

// {F8685400-4C27-424A-9D4E-9F02D2EE53CA}: offers ICalibrationUtilities.
inline constexpr ZOP::ZOP_GUID CalibrationUtilitiesClassId{
    0xF8685400, 0x4C27, 0x424A, {0x9D, 0x4E, 0x9F, 0x02, 0xD2, 0xEE, 0x53, 0xCA}};

// {C4CE68A7-F7CB-4EA2-97AF-2F65A7BB0170}: linear functional constants
// (mode 4, mass = first x + step * index), created with the arguments
// (Real64 first x, Real64 step); a step that is not finite and above 0 is
// refused.
inline constexpr ZOP::ZOP_GUID FunctionalLinearCalibrationConstantsClassId{
    0xC4CE68A7, 0xF7CB, 0x4EA2, {0x97, 0xAF, 0x2F, 0x65, 0xA7, 0xBB, 0x01, 0x70}};

// {F559CB1E-FB1C-4067-8851-37E05B7D9F32}: physical constants of a linear
// calibration (the raw value is the index), created without arguments.
inline constexpr ZOP::ZOP_GUID PhysicalLinearCalibrationConstantsClassId{
    0xF559CB1E, 0xFB1C, 0x4067, {0x88, 0x51, 0x37, 0xE0, 0x5B, 0x7D, 0x9F, 0x32}};

// {66E82AE8-C140-417E-AE32-4F9B88623994}: a transformator created with the
// arguments (functional constants, physical constants), combined as the
// factory's CreateTransformator combines them.
inline constexpr ZOP::ZOP_GUID LinearCalibrationTransformatorClassId{
    0x66E82AE8, 0xC140, 0x417E, {0xAE, 0x32, 0x4F, 0x9B, 0x88, 0x62, 0x39, 0x94}};

// Name of the process-wide calibration-utilities object.
inline constexpr const char* CalibrationUtilitiesSingletonName = "Koru.WUN.Utilities.CalibrationUtilities";

} // namespace Koru::WUN
