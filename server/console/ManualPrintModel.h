#pragma once

#include <QString>

namespace zk {

struct TOptions;

// What the manual-print dialog decides: how many pages may be charged and what they cost, at the
// price every printed page costs.
class ManualPrintModel {
public:
    static constexpr int kFewestPages = 1;
    static constexpr int kMostPages = 100;

    explicit ManualPrintModel(const TOptions& options) : options_(options) {}

    // The pages asked for, kept within the range the dialog offers.
    void setPages(int pages);
    int pages() const { return pages_; }
    QString priceText() const;

private:
    const TOptions& options_;
    int pages_ = kFewestPages;
};

}  // namespace zk
