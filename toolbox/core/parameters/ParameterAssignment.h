// The assignment slot shared by the filter and the finder parameter
// classes.
#pragma once

namespace KORU::QOR
{

// Assignment of a parameter class T from any member of its family: from an
// object of class T everything is copied; from any other member T is reset
// and takes the part that its base class `Base` shares. Nothing happens on
// self-assignment.
template <class T, class Base, class Family> void AssignParameter(T& self, const Family& other)
{
    if (&other == &self)
    {
        return;
    }
    if (const T* same = dynamic_cast<const T*>(&other))
    {
        self = *same;
        return;
    }
    self.Reset();
    self.Base::Assign(other);
}

} // namespace KORU::QOR
