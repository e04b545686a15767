#pragma once
// One side's times over the rounds of an in-process benchmark whose sides take turns. A side's figure is its best
// round: the host's other work only ever slows a round, and on a shared machine one interruption moves a mean by a
// fifth. The mean, and the median of the round-by-round ratios to another side (each round's sides meet the same
// spell of that work), are printed beside it.

#include <algorithm>
#include <numeric>
#include <vector>

namespace kx::bench {

class CRoundTimes {
public:
    void Add(double time) { m_rounds.push_back(time); }
    size_t Rounds() const { return m_rounds.size(); }
    double Best() const { return m_rounds.empty() ? 0 : *std::min_element(m_rounds.begin(), m_rounds.end()); }
    double Mean() const
    {
        return m_rounds.empty() ? 0 : std::accumulate(m_rounds.begin(), m_rounds.end(), 0.0) / m_rounds.size();
    }
    // The median of this side's rounds divided by other's, round by round (the rounds both sides ran).
    double MedianRatioTo(const CRoundTimes& other) const
    {
        std::vector<double> ratios;
        for (size_t r = 0; r < std::min(m_rounds.size(), other.m_rounds.size()); ++r)
            ratios.push_back(m_rounds[r] / other.m_rounds[r]);
        if (ratios.empty())
            return 0;
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        return ratios[ratios.size() / 2];
    }

private:
    std::vector<double> m_rounds;
};

} // namespace kx::bench
