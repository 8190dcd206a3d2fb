#include "tools/fxhost/cli/TextTable.h"

#include <algorithm>
#include <ostream>
#include <utility>

namespace fx::fxhost {

std::size_t DisplayWidth(const std::string& text)
{
    // Count every byte that does not continue a UTF-8 sequence.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

TextTable::TextTable(std::vector<std::string> headings) { rows_.push_back(std::move(headings)); }

void TextTable::AddRow(std::vector<std::string> cells)
{
    cells.resize(rows_.front().size());
    rows_.push_back(std::move(cells));
}

void TextTable::Print(std::ostream& out, const std::string& indent) const
{
    const std::size_t columns = rows_.front().size();
    std::vector<std::size_t> widths(columns, 0);
    for (const auto& row : rows_)
        for (std::size_t column = 0; column < columns; ++column)
            widths[column] = std::max(widths[column], DisplayWidth(row[column]));

    for (const auto& row : rows_) {
        std::string line = indent;
        for (std::size_t column = 0; column < columns; ++column) {
            line += row[column];
            if (column + 1 < columns)
                line += std::string(widths[column] - DisplayWidth(row[column]) + 2, ' ');
        }
        while (line.size() > indent.size() && line.back() == ' ')
            line.pop_back();
        out << line << '\n';
    }
}

} // namespace fx::fxhost
