/*
 * Looks for the listed name nearest to an unknown one by measuring a bounded edit distance to each
 * usable candidate. The best distance so far tightens the bound for the next candidate, so
 * hopeless ones are dropped early.
 */
#include "core/text/ClosestName.h"

#include <algorithm>

namespace kx::misc {

namespace {

// Optimal string alignment distance, three rows; ASCII case counts as a difference of one.
size_t Distance(std::string_view a, std::string_view b, size_t limit)
{
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit)
        return limit + 1;
    std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        size_t rowBest = current[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // A swap of neighbours reaches back two rows: "form" against "from" costs 1 here
            // instead of two substitutions.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
            rowBest = std::min(rowBest, current[j]);
        }
        // Later rows build on this one without getting cheaper, so the final distance would exceed
        // the limit too.
        if (rowBest > limit)
            return limit + 1;
        // Rotates the rows: the oldest one becomes current and is overwritten from column 0.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

} // namespace

std::string_view ClosestName(std::string_view name, const std::vector<std::string_view>& candidates)
{
    // Seven characters allow 7 / 3 = 2 edits, two characters still 1, and twelve are held to 3.
    const size_t limit = std::clamp<size_t>(name.size() / 3, 1, 3);
    std::string_view best;
    size_t bestDistance = limit + 1;
    for (std::string_view candidate : candidates) {
        if (candidate.empty() || candidate == name)
            continue;
        const size_t d = Distance(name, candidate, std::min(limit, bestDistance));
        // Equal distances keep the first candidate: callers list the likelier names first.
        if (d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace kx::misc
