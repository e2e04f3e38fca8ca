#pragma once
// Money is a 32-bit count of dollars: sums stop at the ends instead of wrapping.
#include <climits>

namespace rv::game {

inline int addMoney(int a, int b) {
    long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

} // namespace rv::game
