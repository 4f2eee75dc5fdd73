#pragma once

#include <libxml/tree.h>

#include <QByteArray>
#include <optional>
#include <string_view>
#include <vector>

namespace zk {

// A value as XPath's number() reads it: blanks around an optional minus and digits with at most
// one decimal point; anything else is no number. Read the same in every locale.
std::optional<double> xpathNumber(std::string_view text);

// The sums of a section's numbers, as XPath's sum() would take them over its rows: a value
// that is no number makes its column's sum no number either. The rows of a section share their
// columns, so a column is found by its place and its name only checked.
class ColumnSums {
public:
    void add(const xmlNode* row);
    // Writes every column's sum as an attribute of row, "NaN" for those that are no number.
    void writeTo(xmlNode* row) const;

private:
    struct Sum {
        QByteArray name;
        double total = 0;
        int decimals = 0;
        bool numeric = true;
    };
    size_t find(const char* name);

    std::vector<Sum> sums_;
};

}  // namespace zk
