#pragma once

#include <QColor>

#include <array>
#include <cstddef>

// Two colours per case of an enumeration, in case order, written as 0xRRGGBB. A value outside
// the enumeration (from a damaged record) takes the first row instead of reading past the table.
template <typename E, std::size_t N>
class ColorPairTable {
public:
    using Row = std::array<quint32, 2>;

    constexpr explicit ColorPairTable(const std::array<Row, N> &rows) : m_rows(rows) {}

    std::array<QColor, 2> operator[](E value) const
    {
        const auto position = std::size_t(value);
        const Row &row = m_rows[position < N ? position : 0];
        return {QColor::fromRgb(row[0]), QColor::fromRgb(row[1])};
    }

private:
    std::array<Row, N> m_rows;
};
