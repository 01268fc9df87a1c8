#pragma once

#include <QMetaType>
#include <compare>
#include <cstdint>

// An exact amount of euro, in ten-thousandths (the precision of a currency column).
struct Amount {
    static constexpr std::int64_t kScale = 10000;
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
