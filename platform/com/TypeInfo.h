// Type information of OLE Automation: the descriptions that ITypeInfo
// hands out, with their 64-bit Windows layouts, and the type-information
// object that this layer builds from an interface table (Dispatch.h).
//
// The object describes the dispatch view of a dual interface
// (TKIND_DISPATCH): every member of the table is a FUNC_DISPATCH function
// whose [retval] parameter is its result type; the HRESULT does not appear.
// It answers GetTypeAttr, GetFuncDesc, GetNames, GetIDsOfNames, Invoke,
// GetDocumentation and the three Release calls; the other members give
// E_NOTIMPL.
#pragma once

#include "platform/com/Interfaces.h"

#include <cstdint>

namespace KORU::PLATFORM
{

class CInterfaceTable;

enum TYPEKIND : int32_t
{
    TKIND_ENUM = 0,
    TKIND_RECORD = 1,
    TKIND_MODULE = 2,
    TKIND_INTERFACE = 3,
    TKIND_DISPATCH = 4,
    TKIND_COCLASS = 5,
    TKIND_ALIAS = 6,
    TKIND_UNION = 7,
};

enum FUNCKIND : int32_t
{
    FUNC_VIRTUAL = 0,
    FUNC_PUREVIRTUAL = 1,
    FUNC_NONVIRTUAL = 2,
    FUNC_STATIC = 3,
    FUNC_DISPATCH = 4,
};

enum INVOKEKIND : int32_t
{
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8,
};

enum CALLCONV : int32_t
{
    CC_FASTCALL = 0,
    CC_CDECL = 1,
    CC_STDCALL = 4,
};

// Parameter flags.
inline constexpr USHORT PARAMFLAG_NONE = 0x00;
inline constexpr USHORT PARAMFLAG_FIN = 0x01;
inline constexpr USHORT PARAMFLAG_FOUT = 0x02;
inline constexpr USHORT PARAMFLAG_FLCID = 0x04;
inline constexpr USHORT PARAMFLAG_FRETVAL = 0x08;
inline constexpr USHORT PARAMFLAG_FOPT = 0x10;

// Type flags.
inline constexpr WORD TYPEFLAG_FHIDDEN = 0x0010;
inline constexpr WORD TYPEFLAG_FDUAL = 0x0040;
inline constexpr WORD TYPEFLAG_FNONEXTENSIBLE = 0x0080;
inline constexpr WORD TYPEFLAG_FOLEAUTOMATION = 0x0100;
inline constexpr WORD TYPEFLAG_FDISPATCHABLE = 0x1000;

struct ARRAYDESC;
struct PARAMDESCEX;

// A type: a base VARTYPE, or VT_PTR / VT_SAFEARRAY with the type pointed
// to in lptdesc.
struct TYPEDESC
{
    union
    {
        TYPEDESC* lptdesc;
        ARRAYDESC* lpadesc;
        HREFTYPE hreftype;
    };
    VARTYPE vt;
};
static_assert(sizeof(TYPEDESC) == 16);

struct IDLDESC
{
    uintptr_t dwReserved;
    USHORT wIDLFlags;
};
static_assert(sizeof(IDLDESC) == 16);

struct PARAMDESC
{
    PARAMDESCEX* pparamdescex;
    USHORT wParamFlags;
};
static_assert(sizeof(PARAMDESC) == 16);

struct ELEMDESC
{
    TYPEDESC tdesc;
    union
    {
        IDLDESC idldesc;
        PARAMDESC paramdesc;
    };
};
static_assert(sizeof(ELEMDESC) == 32);

struct TYPEATTR
{
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    TYPEDESC tdescAlias;
    IDLDESC idldescType;
};
static_assert(sizeof(TYPEATTR) == 96);

struct FUNCDESC
{
    MEMBERID memid;
    SCODE* lprgscode;
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    SHORT cParams;
    SHORT cParamsOpt;
    SHORT oVft;
    SHORT cScodes;
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
};
static_assert(sizeof(FUNCDESC) == 88);

// A new type-information object (one reference) for the table, which must
// outlive it. Null when memory runs out.
ITypeInfo* CreateTableTypeInfo(const CInterfaceTable& table);

} // namespace KORU::PLATFORM
