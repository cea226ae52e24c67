/*
 * Presents a CInterfaceTable to COM clients as an ITypeInfo. Descriptions are built from the table
 * on each request, in heap memory that the caller returns through the matching release method,
 * while name lookup and calls are passed on to the table. GetFuncDesc is the central piece: it
 * turns one table member into a FUNCDESC whose parts live in a FuncDescBlock, which
 * ReleaseFuncDesc finds again from the FUNCDESC's address. The object keeps only a reference to
 * the table, so the table has to outlive it.
 */
#include "platform/com/TypeInfo.h"

#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"

#include <atomic>
#include <new>

namespace KORU::PLATFORM
{

namespace
{

// A mask that removes the by-reference bit from a type. The complement is computed as an int,
// hence the cast back.
constexpr VARTYPE kNoRef = static_cast<VARTYPE>(~VT_BYREF);
// Slots of IUnknown and IDispatch before the first member of a dual
// interface.
constexpr SHORT kDispatchSlots = 7;

// A FUNCDESC with the storage of its parameter and type descriptions. The
// FUNCDESC comes first, so the pointer handed out is the block's address.
struct FuncDescBlock
{
    FUNCDESC desc;
    ELEMDESC* params;
    // Two nodes per parameter and two for the result: a pointer or array
    // type points at the node after it.
    TYPEDESC* nodes;
};
// Standard layout guarantees that the first member shares the address of the whole block, which
// the cast in ReleaseFuncDesc relies on.
static_assert(std::is_standard_layout_v<FuncDescBlock>);

// Writes the type of a parameter into desc, using nodes[0] and nodes[1]
// for what a pointer or array points at.
void DescribeType(VARTYPE type, TYPEDESC& desc, TYPEDESC* nodes)
{
    // Peels the type from the outside in, with target as the node to fill next. VT_BYREF |
    // VT_ARRAY | VT_R8 becomes VT_PTR in desc, VT_SAFEARRAY in nodes[0] and VT_R8 in nodes[1].
    // Without VT_BYREF, nodes[0] stays unused. The nodes are linked by address, so they must live
    // as long as desc.
    TYPEDESC* target = &desc;
    if (type & VT_BYREF)
    {
        target->vt = VT_PTR;
        target->lptdesc = &nodes[0];
        target = &nodes[0];
        type &= kNoRef;
    }
    if (type & VT_ARRAY)
    {
        target->vt = VT_SAFEARRAY;
        target->lptdesc = &nodes[1];
        target = &nodes[1];
        type &= static_cast<VARTYPE>(~VT_ARRAY);
    }
    target->vt = type;
}

// Lives on the heap and is counted: it starts with the one reference that CreateTableTypeInfo
// hands to its caller and deletes itself when the last is released.
class CTableTypeInfo final : public ITypeInfo
{
public:
    explicit CTableTypeInfo(const CInterfaceTable& table) : m_table(table) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeInfo)
        {
            *ppv = static_cast<ITypeInfo*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        // The new count is kept in a local variable because m_refs no longer exists after the
        // delete.
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) override
    {
        if (ppTypeAttr == nullptr)
            return E_INVALIDARG;
        auto* attr = new (std::nothrow) TYPEATTR{};
        if (attr == nullptr)
            return E_OUTOFMEMORY;
        attr->guid = m_table.Iid();
        attr->memidConstructor = MEMBERID_NIL;
        attr->memidDestructor = MEMBERID_NIL;
        attr->cbSizeInstance = sizeof(void*);
        attr->typekind = TKIND_DISPATCH;
        // Valid indexes for GetFuncDesc run from 0 to cFuncs - 1, as both use the table's member
        // list.
        attr->cFuncs = static_cast<WORD>(m_table.Members().size());
        attr->cImplTypes = 1;
        attr->cbSizeVft = kDispatchSlots * sizeof(void*);
        attr->cbAlignment = alignof(void*);
        attr->wTypeFlags = TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FDUAL;
        attr->tdescAlias.vt = VT_EMPTY;
        *ppTypeAttr = attr;
        return S_OK;
    }

    HRESULT GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) override
    {
        if (ppFuncDesc == nullptr)
            return E_INVALIDARG;
        *ppFuncDesc = nullptr;
        const auto& members = m_table.Members();
        if (index >= members.size())
            return TYPE_E_ELEMENTNOTFOUND;
        const CDispMember& member = *members[index];
        // A last parameter marked as return value is not listed among the parameters; it becomes
        // the result type of the function instead.
        const bool hasResult = !member.params.empty() && (member.params.back().flags & PARAMFLAG_FRETVAL);
        const size_t count = member.params.size() - (hasResult ? 1 : 0);

        auto* block = new (std::nothrow) FuncDescBlock{};
        if (block == nullptr)
            return E_OUTOFMEMORY;
        block->params = new (std::nothrow) ELEMDESC[count == 0 ? 1 : count]{};
        // Parameter p uses nodes 2p and 2p + 1, and the result uses the last two. One parameter
        // and a result need 2 * 1 + 2 = 4 nodes, with the result at 2 and 3.
        block->nodes = new (std::nothrow) TYPEDESC[2 * count + 2]{};
        if (block->params == nullptr || block->nodes == nullptr)
        {
            // Works on a half-built block, because a failed allocation leaves a null pointer and
            // delete[] ignores null.
            ReleaseFuncDesc(&block->desc);
            return E_OUTOFMEMORY;
        }
        FUNCDESC& desc = block->desc;
        desc.memid = member.dispid;
        desc.lprgelemdescParam = count == 0 ? nullptr : block->params;
        desc.funckind = FUNC_DISPATCH;
        desc.invkind = member.kind;
        desc.callconv = CC_CDECL;
        desc.cParams = static_cast<SHORT>(count);
        // The offset follows from the member's position, so the table must list its members in the
        // order of the interface's methods. With 8-byte pointers, index 2 gives (7 + 2) * 8 = 72.
        desc.oVft = static_cast<SHORT>((kDispatchSlots + index) * sizeof(void*));
        for (size_t p = 0; p < count; ++p)
        {
            DescribeType(member.params[p].type, block->params[p].tdesc, &block->nodes[2 * p]);
            block->params[p].paramdesc.wParamFlags = member.params[p].flags;
        }
        if (hasResult)
            DescribeType(member.params.back().type & kNoRef, desc.elemdescFunc.tdesc,
                         &block->nodes[2 * count]);
        else
            desc.elemdescFunc.tdesc.vt = VT_VOID;
        *ppFuncDesc = &desc;
        return S_OK;
    }

    HRESULT GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) override
    {
        if (rgBstrNames == nullptr || pcNames == nullptr)
            return E_INVALIDARG;
        *pcNames = 0;
        const CDispMember* member = m_table.FindAny(memid);
        if (member == nullptr)
            return TYPE_E_ELEMENTNOTFOUND;
        // The member's own name comes first, then its parameters in order, without the return
        // value. The list only points at strings in the table.
        std::vector<const std::string*> names{&member->name};
        for (const CDispParam& param : member->params)
            if ((param.flags & PARAMFLAG_FRETVAL) == 0)
                names.push_back(&param.name);
        // A caller with room for fewer names gets the first cMaxNames of them, and pcNames reports
        // how many were written.
        UINT written = 0;
        for (; written < cMaxNames && written < names.size(); ++written)
        {
            rgBstrNames[written] = BstrFromUtf8(*names[written]);
            if (rgBstrNames[written] == nullptr)
            {
                // The names made so far are freed, but their addresses stay in the caller's array.
                // pcNames is still 0, so none of them may be used.
                for (UINT k = 0; k < written; ++k)
                    SysFreeString(rgBstrNames[k]);
                return E_OUTOFMEMORY;
            }
        }
        *pcNames = written;
        return S_OK;
    }

    HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override
    {
        return m_table.GetIDsOfNames(rgszNames, cNames, pMemId);
    }

    HRESULT Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override
    {
        if (pvInstance == nullptr)
            return E_INVALIDARG;
        // The cast from a void pointer adjusts nothing, so pvInstance must have been made from an
        // IDispatch pointer and not from another interface of the same object.
        return m_table.Invoke(static_cast<IDispatch*>(pvInstance), memid, wFlags, pDispParams, pVarResult,
                              pExcepInfo, puArgErr);
    }

    HRESULT GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                             BSTR* pBstrHelpFile) override
    {
        // MEMBERID_NIL asks about the interface itself, so the table's own name and help text are
        // the starting choice.
        const std::string* name = &m_table.Name();
        const std::string* help = &m_table.HelpString();
        if (memid != MEMBERID_NIL)
        {
            const CDispMember* member = m_table.FindAny(memid);
            if (member == nullptr)
                return TYPE_E_ELEMENTNOTFOUND;
            name = &member->name;
            help = &member->helpString;
        }
        // Both strings are made before any output is written, so running out of memory leaves the
        // caller's variables unchanged. An empty help text is returned as a null string.
        BSTR nameText = nullptr;
        BSTR helpText = nullptr;
        if (pBstrName != nullptr && (nameText = BstrFromUtf8(*name)) == nullptr)
            return E_OUTOFMEMORY;
        if (pBstrDocString != nullptr && !help->empty() && (helpText = BstrFromUtf8(*help)) == nullptr)
        {
            SysFreeString(nameText);
            return E_OUTOFMEMORY;
        }
        if (pBstrName != nullptr)
            *pBstrName = nameText;
        if (pBstrDocString != nullptr)
            *pBstrDocString = helpText;
        if (pdwHelpContext != nullptr)
            *pdwHelpContext = 0;
        if (pBstrHelpFile != nullptr)
            *pBstrHelpFile = nullptr;
        return S_OK;
    }

    void ReleaseTypeAttr(TYPEATTR* pTypeAttr) override { delete pTypeAttr; }

    void ReleaseFuncDesc(FUNCDESC* pFuncDesc) override
    {
        if (pFuncDesc == nullptr)
            return;
        // The pointer must come from GetFuncDesc; any other FUNCDESC is not the start of a
        // FuncDescBlock.
        auto* block = reinterpret_cast<FuncDescBlock*>(pFuncDesc);
        delete[] block->params;
        delete[] block->nodes;
        delete block;
    }

    // GetVarDesc hands out no description, so there is nothing to free.
    void ReleaseVarDesc(VARDESC*) override {}

    HRESULT GetTypeComp(ITypeComp** pp) override { return NotImplemented(pp); }
    HRESULT GetVarDesc(UINT, VARDESC** pp) override { return NotImplemented(pp); }
    HRESULT GetRefTypeOfImplType(UINT, HREFTYPE*) override { return E_NOTIMPL; }
    HRESULT GetImplTypeFlags(UINT, INT*) override { return E_NOTIMPL; }
    HRESULT GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return E_NOTIMPL; }
    HRESULT GetRefTypeInfo(HREFTYPE, ITypeInfo** pp) override { return NotImplemented(pp); }
    HRESULT AddressOfMember(MEMBERID, INVOKEKIND, PVOID* pp) override { return NotImplemented(pp); }
    HRESULT CreateInstance(IUnknown*, REFIID, PVOID* pp) override { return NotImplemented(pp); }
    HRESULT GetMops(MEMBERID, BSTR* pp) override { return NotImplemented(pp); }
    HRESULT GetContainingTypeLib(ITypeLib** pp, UINT*) override { return NotImplemented(pp); }

private:
    ~CTableTypeInfo() = default;

    // Clears the caller's pointer as well as refusing, so that a client that ignores the error
    // finds null and not an uninitialised address.
    template <class T> static HRESULT NotImplemented(T** out)
    {
        if (out != nullptr)
            *out = nullptr;
        return E_NOTIMPL;
    }

    const CInterfaceTable& m_table;
    std::atomic<ULONG> m_refs{1};
};

} // namespace

ITypeInfo* CreateTableTypeInfo(const CInterfaceTable& table)
{
    // Gives null when memory runs out. Otherwise the caller owns the first reference and must
    // release it.
    return new (std::nothrow) CTableTypeInfo(table);
}

} // namespace KORU::PLATFORM
