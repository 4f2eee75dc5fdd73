/*
 * Sums report columns as XPath's sum() over number() would. xpathNumber trims blanks and accepts
 * only an optional minus, digits and at most one point before from_chars reads the text.
 * ColumnSums::add feeds each attribute of a row into the Sum at the same place, and writeTo
 * appends one attribute per column to a totals row, with as many decimals as the longest fraction
 * seen.
 */
#include "reports/ColumnSums.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace zk {

std::optional<double> xpathNumber(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    // Only one leading minus is split off: "--5" leaves "-5" in digits and fails the check below,
    // and a plus sign or an exponent fails it too.
    const std::string_view digits = text.substr(!text.empty() && text.front() == '-' ? 1 : 0);
    if (digits.empty() || digits == "." ||
        digits.find_first_not_of("0123456789.") != std::string_view::npos ||
        digits.find('.') != digits.rfind('.')) {
        return std::nullopt;
    }
    // from_chars takes no leading point ("-.5"); a zero in front reads the same.
    const std::string padded = (text.front() == '-' ? "-0" : "0") + std::string(digits);
    double value = 0;
    const auto [end, error] = std::from_chars(padded.data(), padded.data() + padded.size(), value);
    // Anything from_chars leaves unread also makes the value no number.
    if (error != std::errc() || end != padded.data() + padded.size()) {
        return std::nullopt;
    }
    return value;
}

void ColumnSums::add(const xmlNode* row) {
    size_t place = 0;
    for (const xmlAttr* attribute = row->properties; attribute;
         attribute = attribute->next, ++place) {
        const char* name = reinterpret_cast<const char*>(attribute->name);
        // The column at the current place is tried first; a name out of place falls back to a
        // search by name, and the next attribute is then tried at the place after the one found.
        if (place == sums_.size() || sums_[place].name != name) {
            place = find(name);
        }
        const xmlNode* text = attribute->children;
        // Only an attribute whose value is a single text node is read; any other yields "", which
        // xpathNumber rejects, so the column stops being numeric.
        const std::string_view value = text && !text->next && text->content
                                           ? reinterpret_cast<const char*>(text->content)
                                           : "";
        Sum& sum = sums_[place];
        const std::optional<double> number = xpathNumber(value);
        // Once false it stays false: one value "n/a" among numbers makes writeTo print "NaN" for
        // the column.
        sum.numeric = sum.numeric && number.has_value();
        sum.total += number.value_or(0);
        if (const size_t point = value.find('.'); point != std::string_view::npos) {
            // The decimals count the characters after the point: values "1.5" and "2.25" give 2
            // decimals and a sum written as "3.75".
            sum.decimals = std::max(sum.decimals, int(value.size() - point - 1));
        }
    }
}

void ColumnSums::writeTo(xmlNode* row) const {
    for (const Sum& sum : sums_) {
        const QByteArray text =
            sum.numeric ? QByteArray::number(sum.total, 'f', sum.decimals) : "NaN";
        xmlNewProp(row, reinterpret_cast<const xmlChar*>(sum.name.constData()),
                   reinterpret_cast<const xmlChar*>(text.constData()));
    }
}

size_t ColumnSums::find(const char* name) {
    for (size_t i = 0; i < sums_.size(); ++i) {
        if (sums_[i].name == name) {
            return i;
        }
    }
    // A new column is appended at the end, so writeTo lists the columns in the order they first
    // appeared.
    sums_.push_back({QByteArray(name)});
    return sums_.size() - 1;
}

}  // namespace zk
