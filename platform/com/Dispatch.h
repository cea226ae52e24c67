// Interface tables: the description of a dual interface (its members with
// names, dispatch identifiers, kinds and parameter types) from which this
// layer answers IDispatch and builds type information.
//
// A table lists the members in vtable order, those of the base interface
// first. Each member is bound to its C++ virtual function through a thunk
// that DispMember generates from the member-function pointer; DispMember
// checks the declared parameter types against the C++ signature and throws
// CComTableError for a mismatch, so a wrong table fails when it is built.
//
// Invoke follows OLE Automation: arguments arrive in reverse order, each is
// coerced to its declared type (VariantChangeType rules), by-reference
// arguments are passed through or, for a VT_BYREF|VT_VARIANT argument,
// through a temporary of the declared type that is written back after the
// call. The [retval] parameter becomes the result VARIANT, which is written
// as an [out] value (not cleared first); a member without one leaves
// pVarResult alone. A failing member
// returns DISP_E_EXCEPTION with EXCEPINFO filled from the thread's error
// information when the caller passes an EXCEPINFO; without one the member's
// own HRESULT is returned and the error information stays with the thread.
// Success codes (S_FALSE too) are passed back as the member returned them.
#pragma once

#include "platform/com/Interfaces.h"
#include "platform/com/SafeArray.h"
#include "platform/com/TypeInfo.h"
#include "platform/com/Variant.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace KORU::PLATFORM
{

// A table that does not match the interface it describes.
class CComTableError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// One parameter: its name, its type (with VT_BYREF for a pointer
// parameter) and its PARAMFLAG_* direction flags.
struct CDispParam
{
    std::string name;
    VARTYPE type = VT_EMPTY;
    USHORT flags = PARAMFLAG_NONE;
};

// A parameter passed by value ([in]).
inline CDispParam In(VARTYPE type, std::string name)
{
    return {std::move(name), type, PARAMFLAG_FIN};
}
// An [in] parameter passed as a pointer (such as [in] BSTR*).
inline CDispParam InRef(VARTYPE type, std::string name)
{
    return {std::move(name), static_cast<VARTYPE>(type | VT_BYREF), PARAMFLAG_FIN};
}
// An [out] pointer parameter.
inline CDispParam Out(VARTYPE type, std::string name)
{
    return {std::move(name), static_cast<VARTYPE>(type | VT_BYREF), PARAMFLAG_FOUT};
}
// An [in, out] pointer parameter.
inline CDispParam InOut(VARTYPE type, std::string name)
{
    return {std::move(name), static_cast<VARTYPE>(type | VT_BYREF), PARAMFLAG_FIN | PARAMFLAG_FOUT};
}
// A pointer parameter without a direction attribute; read as [in], but a
// VT_BYREF|VT_VARIANT argument is written back as for [out].
inline CDispParam Ref(VARTYPE type, std::string name)
{
    return {std::move(name), static_cast<VARTYPE>(type | VT_BYREF), PARAMFLAG_NONE};
}
// The [out, retval] parameter; it must be the last one.
inline CDispParam RetVal(VARTYPE type, std::string name)
{
    return {std::move(name), static_cast<VARTYPE>(type | VT_BYREF), PARAMFLAG_FOUT | PARAMFLAG_FRETVAL};
}

// Calls the member on the interface pointer with one prepared VARIANT per
// parameter: pointer parameters in byref, values in their union field.
using DispThunk = HRESULT (*)(IDispatch* object, VARIANT* args);

struct CDispMember
{
    std::string name;
    DISPID dispid = DISPID_UNKNOWN;
    INVOKEKIND kind = INVOKE_FUNC;
    std::vector<CDispParam> params;
    std::string helpString;
    DispThunk thunk = nullptr;
};

namespace detail
{

template <class T> struct MemberTraits;
template <class C, class... Ps> struct MemberTraits<HRESULT (C::*)(Ps...)>
{
    using Class = C;
    static constexpr size_t arity = sizeof...(Ps);
};

template <class T>
inline constexpr bool kIsInterfacePointer =
    std::is_pointer_v<T>&& std::is_base_of_v<IUnknown, std::remove_pointer_t<T>>;

// Whether a C++ parameter type passed by value fits the declared type.
template <class P> constexpr bool AcceptsValue(VARTYPE vt)
{
    if constexpr (std::is_same_v<P, BSTR>)
        return vt == VT_BSTR;
    else if constexpr (std::is_same_v<P, VARIANT>)
        return vt == VT_VARIANT;
    else if constexpr (std::is_same_v<P, SAFEARRAY*>)
        return (vt & VT_ARRAY) != 0;
    else if constexpr (std::is_same_v<P, IUnknown*>)
        return vt == VT_UNKNOWN;
    else if constexpr (std::is_same_v<P, IDispatch*>)
        return vt == VT_DISPATCH;
    else if constexpr (std::is_enum_v<P>)
        return sizeof(P) == 4 && vt == VT_I4;
    else if constexpr (std::is_same_v<P, bool>)
        return false;
    else if constexpr (std::is_floating_point_v<P>)
        return sizeof(P) == 4 ? vt == VT_R4 : (sizeof(P) == 8 && (vt == VT_R8 || vt == VT_DATE));
    else if constexpr (std::is_integral_v<P>)
    {
        constexpr bool sign = std::is_signed_v<P>;
        switch (sizeof(P))
        {
        case 1:
            return vt == (sign ? VT_I1 : VT_UI1);
        case 2:
            return sign ? (vt == VT_I2 || vt == VT_BOOL) : vt == VT_UI2;
        case 4:
            return sign ? (vt == VT_I4 || vt == VT_INT || vt == VT_ERROR) : (vt == VT_UI4 || vt == VT_UINT);
        case 8:
            return vt == (sign ? VT_I8 : VT_UI8);
        default:
            return false;
        }
    }
    else
        return false;
}

// Whether a C++ parameter type fits the declared type (with VT_BYREF for
// pointers).
template <class P> constexpr bool Accepts(VARTYPE declared)
{
    const bool byRef = (declared & VT_BYREF) != 0;
    const VARTYPE base = declared & static_cast<VARTYPE>(~VT_BYREF);
    if constexpr (std::is_pointer_v<P> && !std::is_same_v<P, BSTR> && !std::is_same_v<P, SAFEARRAY*> &&
                  !(std::is_same_v<P, IUnknown*> || std::is_same_v<P, IDispatch*>))
    {
        using Q = std::remove_pointer_t<P>;
        if (!byRef)
            return false;
        if constexpr (kIsInterfacePointer<Q>)
        {
            using I = std::remove_pointer_t<Q>;
            if (base == VT_DISPATCH)
                return std::is_base_of_v<IDispatch, I>;
            return base == VT_UNKNOWN;
        }
        else
            return AcceptsValue<std::remove_cv_t<Q>>(base);
    }
    else
        return !byRef && AcceptsValue<P>(base);
}

template <class P> P ArgumentAs(VARIANT& v)
{
    if constexpr (std::is_same_v<P, VARIANT>)
        return v;
    else if constexpr (std::is_same_v<P, BSTR>)
        return v.bstrVal;
    else if constexpr (std::is_same_v<P, SAFEARRAY*>)
        return v.parray;
    else if constexpr (std::is_same_v<P, IUnknown*>)
        return v.punkVal;
    else if constexpr (std::is_same_v<P, IDispatch*>)
        return v.pdispVal;
    else if constexpr (std::is_pointer_v<P>)
        return static_cast<P>(v.byref);
    else
    {
        P value;
        std::memcpy(&value, &v.llVal, sizeof value);
        return value;
    }
}

template <auto Member, class... Ps, size_t... I>
HRESULT CallMember(IDispatch* object, VARIANT* args, std::index_sequence<I...>, HRESULT (*)(Ps...))
{
    using Class = typename MemberTraits<decltype(Member)>::Class;
    return (static_cast<Class*>(object)->*Member)(ArgumentAs<Ps>(args[I])...);
}

template <class C, class... Ps> constexpr auto SignatureOf(HRESULT (C::*)(Ps...)) -> HRESULT (*)(Ps...)
{
    return nullptr;
}

template <class... Ps> bool ParamsMatch(HRESULT (*)(Ps...), const std::vector<CDispParam>& params)
{
    if (params.size() != sizeof...(Ps))
        return false;
    size_t i = 0;
    return (Accepts<Ps>(params[i++].type) && ...);
}

} // namespace detail

// Describes one member bound to the virtual function Member of a dual
// interface (a pointer to a member function returning HRESULT).
template <auto Member>
CDispMember DispMember(DISPID dispid, INVOKEKIND kind, std::string name, std::vector<CDispParam> params,
                       std::string helpString = {})
{
    using Traits = detail::MemberTraits<decltype(Member)>;
    static_assert(std::is_base_of_v<IDispatch, typename Traits::Class>,
                  "a dispatch member belongs to an interface derived from IDispatch");
    constexpr auto signature = detail::SignatureOf(Member);
    if (!detail::ParamsMatch(signature, params))
        throw CComTableError("parameters of member \"" + name + "\" do not match its C++ signature");
    CDispMember member;
    member.name = std::move(name);
    member.dispid = dispid;
    member.kind = kind;
    member.params = std::move(params);
    member.helpString = std::move(helpString);
    member.thunk = [](IDispatch* object, VARIANT* args) -> HRESULT
    {
        return detail::CallMember<Member>(object, args, std::make_index_sequence<Traits::arity>{},
                                          detail::SignatureOf(Member));
    };
    return member;
}

class CInterfaceTable
{
public:
    // The members of base (if given, it must outlive this table) come first,
    // then members. Throws CComTableError for a [retval] that is not the
    // last parameter or not a pointer, a name used with two dispatch
    // identifiers, or two members of the same identifier and kind.
    CInterfaceTable(std::string name, const IID& iid, std::string helpString,
                    std::vector<CDispMember> members, const CInterfaceTable* base = nullptr);
    ~CInterfaceTable();
    CInterfaceTable(const CInterfaceTable&) = delete;
    CInterfaceTable& operator=(const CInterfaceTable&) = delete;

    const std::string& Name() const { return m_name; }
    const IID& Iid() const { return m_iid; }
    const std::string& HelpString() const { return m_helpString; }
    // Every member, in vtable order.
    const std::vector<const CDispMember*>& Members() const { return m_all; }
    // The member with the identifier and kind, or null.
    const CDispMember* Find(DISPID dispid, INVOKEKIND kind) const;
    // The first member with the identifier (any kind), or null.
    const CDispMember* FindAny(DISPID dispid) const;

    // rgszNames[0] is a member name, compared without regard to ASCII case;
    // the further names are parameter names of that member and receive
    // their 0-based positions. Names not found receive DISPID_UNKNOWN and
    // give DISP_E_UNKNOWNNAME.
    HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) const;

    // IDispatch::Invoke on object, which must be the interface pointer the
    // table describes (or one derived from it).
    HRESULT Invoke(IDispatch* object, DISPID dispIdMember, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) const;

    // The type information of the table (one object per table, created on
    // first use), with a reference for the caller.
    HRESULT GetTypeInfo(ITypeInfo** ppTInfo) const;

private:
    HRESULT LookUpNames(LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) const;
    HRESULT InvokeMember(IDispatch* object, DISPID dispIdMember, WORD wFlags, DISPPARAMS* pDispParams,
                         VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) const;

    std::string m_name;
    IID m_iid;
    std::string m_helpString;
    std::vector<CDispMember> m_own;
    std::vector<const CDispMember*> m_all;
    mutable std::once_flag m_typeInfoOnce;
    mutable ITypeInfo* m_typeInfo = nullptr;
};

} // namespace KORU::PLATFORM
