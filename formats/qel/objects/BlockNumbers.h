// The numbering words of a QEL data object's block head: the parent number
// at head offset 12 and the own number at head offset 16. Both are stored
// 1-based (0 = not yet numbered): the setters take the 0-based number and
// store it + 1; the QEL reader subtracts 1 from what it reads back.
//
// A data object takes part by offering ParentNumberField and OwnNumberField
// (references to the two words of its head). Objects whose head has other
// fields at these offsets offer only the words they have.
#pragma once

#include <concepts>
#include <cstdint>

namespace KORU::OMRA::QEL
{

template <class T>
concept HasParentNumber = requires(T& object)
{
    {
        object.ParentNumberField()
        } -> std::same_as<uint32_t&>;
};

template <class T>
concept HasOwnNumber = requires(T& object)
{
    {
        object.OwnNumberField()
        } -> std::same_as<uint32_t&>;
};

// Writes n + 1 into the word at head offset 12.
template <HasParentNumber T> void SetParentNumber(T& object, uint32_t n)
{
    object.ParentNumberField() = n + 1;
}

// Writes n + 1 into the word at head offset 16 and returns it.
template <HasOwnNumber T> uint32_t SetOwnNumber(T& object, uint32_t n)
{
    object.OwnNumberField() = n + 1;
    return n + 1;
}

// Copies the word at head offset 12 (1-based as stored).
template <HasParentNumber T> void GetParentNumber(T& object, uint32_t& out)
{
    out = object.ParentNumberField();
}

// The word at head offset 16 (1-based as stored).
template <HasOwnNumber T> uint32_t GetOwnNumber(T& object)
{
    return object.OwnNumberField();
}

} // namespace KORU::OMRA::QEL
