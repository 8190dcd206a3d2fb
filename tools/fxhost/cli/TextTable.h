// Plain text columns, left-aligned, padded to the widest cell, for output
// that reads well in a terminal and diffs well in a file.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace fx::fxhost {

class TextTable {
public:
    explicit TextTable(std::vector<std::string> headings);

    // Missing cells print empty; extra cells are dropped.
    void AddRow(std::vector<std::string> cells);

    // Two spaces between columns; no trailing spaces.
    void Print(std::ostream& out, const std::string& indent = {}) const;

private:
    std::vector<std::vector<std::string>> rows_; // headings first
};

// Width in terminal columns of UTF-8 text (one per code point).
std::size_t DisplayWidth(const std::string& text);

} // namespace fx::fxhost
