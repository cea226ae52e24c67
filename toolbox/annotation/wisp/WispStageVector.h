// A vector a stage writes into: the caller's, borrowed and never deleted
// here, or one of the stage's own. A copy of the holder owns a copy of the
// stage's own vector and writes into the caller's vector the source was
// given, so that no copy ever points into another stage's storage.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace KORU::QOR
{

class CWispStageVector
{
public:
    CWispStageVector() = default;
    CWispStageVector(const CWispStageVector& other)
        : m_pOwn(other.Owns() ? std::make_unique<std::vector<double>>(*other.m_pOwn) : nullptr),
          m_pVector(other.Owns() ? m_pOwn.get() : other.m_pVector)
    {
    }
    CWispStageVector& operator=(const CWispStageVector& other)
    {
        if (this != &other)
        {
            CWispStageVector copy(other);
            m_pOwn = std::move(copy.m_pOwn);
            m_pVector = copy.m_pVector;
        }
        return *this;
    }
    ~CWispStageVector() = default;

    // Writes into the caller's vector; the own vector goes.
    void Borrow(std::vector<double>* caller)
    {
        m_pOwn.reset();
        m_pVector = caller;
    }
    // Writes into a new empty vector of the stage's own.
    void MakeOwn()
    {
        m_pOwn = std::make_unique<std::vector<double>>();
        m_pVector = m_pOwn.get();
    }
    // Writes into the stage's own vector, made when there is none.
    void KeepOwn()
    {
        if (!m_pOwn)
        {
            m_pOwn = std::make_unique<std::vector<double>>();
        }
        m_pVector = m_pOwn.get();
    }

    // Null before the first choice.
    std::vector<double>* Get() const { return m_pVector; }
    bool Owns() const { return m_pVector != nullptr && m_pVector == m_pOwn.get(); }

private:
    std::unique_ptr<std::vector<double>> m_pOwn;
    std::vector<double>* m_pVector = nullptr;
};

} // namespace KORU::QOR
