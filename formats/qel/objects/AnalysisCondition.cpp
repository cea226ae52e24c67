#include "formats/qel/objects/AnalysisCondition.h"

namespace KORU::OMRA::QEL
{

void CAnalysisConditionImpl::Reset()
{
    m_Record.m_Head = BlockHead(AnalysisConditionBlock::kType);
    m_Record.m_FirstSubBlockOffset = 0;
    m_Record.m_Reserved12 = 0;
    m_Record.m_Reserved16 = 0;
    if (m_Record.m_IntTable)
    {
        ResetValueBlock(*m_Record.m_IntTable);
    }
    if (m_Record.m_DoubleTable)
    {
        ResetValueBlock(*m_Record.m_DoubleTable);
    }
    if (m_Record.m_StringTable)
    {
        ResetValueBlock(*m_Record.m_StringTable);
    }
}

void CAnalysisConditionImpl::AddStringVectorValues(const StringListValues& values)
{
    AddVectorValues(m_Record.m_StringTable, values);
}
void CAnalysisConditionImpl::AddDoubleVectorValues(const DoubleListValues& values)
{
    AddVectorValues(m_Record.m_DoubleTable, values);
}
void CAnalysisConditionImpl::AddIntVectorValues(const IntListValues& values)
{
    AddVectorValues(m_Record.m_IntTable, values);
}
void CAnalysisConditionImpl::AddStringValues(const StringValues& values)
{
    AddSingleValues(m_Record.m_StringTable, values);
}
void CAnalysisConditionImpl::AddDoubleValues(const DoubleValues& values)
{
    AddSingleValues(m_Record.m_DoubleTable, values);
}
void CAnalysisConditionImpl::AddIntValues(const IntValues& values)
{
    AddSingleValues(m_Record.m_IntTable, values);
}

void CAnalysisConditionImpl::Accept(CVisitor& visitor)
{
    visitor.VisitAnalysisCondition(*this);
}

void CAnalysisConditionImpl::GetStringVectorValues(StringListValues& values)
{
    GetVectorValues(BlockOf(m_Record.m_StringTable), values);
}
void CAnalysisConditionImpl::GetDoubleVectorValues(DoubleListValues& values)
{
    GetVectorValues(BlockOf(m_Record.m_DoubleTable), values);
}
void CAnalysisConditionImpl::GetIntVectorValues(IntListValues& values)
{
    GetVectorValues(BlockOf(m_Record.m_IntTable), values);
}
void CAnalysisConditionImpl::GetStringValues(StringValues& values)
{
    GetSingleValues(BlockOf(m_Record.m_StringTable), values);
}
void CAnalysisConditionImpl::GetDoubleValues(DoubleValues& values)
{
    GetSingleValues(BlockOf(m_Record.m_DoubleTable), values);
}
void CAnalysisConditionImpl::GetIntValues(IntValues& values)
{
    GetSingleValues(BlockOf(m_Record.m_IntTable), values);
}

void CAnalysisConditionImpl::ReadBlock(CBlockReader& in)
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Record.Read(in);
}

} // namespace KORU::OMRA::QEL
