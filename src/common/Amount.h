// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMetaType>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>

// An exact amount of euro, in ten-thousandths (the precision of a currency column).
struct Amount {
    static constexpr std::int64_t kScale = 10000;
    // What the store writes: at most 14 whole digits and four decimals, in either sign. A stored
    // value past it was not written by this program.
    static constexpr std::int64_t kStoredLimit = 100000000000000 * kScale;
    std::int64_t units = 0;

    static constexpr Amount fromEuro(std::int64_t euro) { return Amount{euro * kScale}; }
    constexpr bool isZero() const { return units == 0; }
    constexpr Amount operator+(Amount o) const { return Amount{units + o.units}; }
    constexpr Amount operator-(Amount o) const { return Amount{units - o.units}; }
    constexpr Amount& operator+=(Amount o) {
        units += o.units;
        return *this;
    }
    constexpr Amount& operator-=(Amount o) {
        units -= o.units;
        return *this;
    }
    constexpr auto operator<=>(const Amount&) const = default;
};
Q_DECLARE_METATYPE(Amount)

// An exact sum of amounts, and the differences of such sums: wide enough that no sum over a table
// of stored amounts overflows, so a figure too large to show is known to be so.
struct AmountSum {
    __int128 units = 0;

    constexpr AmountSum() = default;
    constexpr AmountSum(Amount amount)
        : units(amount.units) {}
    static constexpr AmountSum ofUnits(__int128 units) {
        AmountSum sum;
        sum.units = units;
        return sum;
    }

    // The sum as an Amount; nothing when it lies outside an Amount's range.
    constexpr std::optional<Amount> amount() const {
        if (units < std::numeric_limits<std::int64_t>::min() ||
            units > std::numeric_limits<std::int64_t>::max())
            return std::nullopt;
        return Amount{std::int64_t(units)};
    }
    constexpr bool isZero() const { return units == 0; }
    constexpr AmountSum operator+(AmountSum o) const { return ofUnits(units + o.units); }
    constexpr AmountSum operator-(AmountSum o) const { return ofUnits(units - o.units); }
    constexpr bool operator==(const AmountSum& o) const { return units == o.units; }
    constexpr bool operator<(const AmountSum& o) const { return units < o.units; }
    constexpr bool operator>(const AmountSum& o) const { return units > o.units; }
};
