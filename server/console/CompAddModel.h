#pragma once

#include <QString>

namespace zk {

struct TOptions;

// What the add-money dialog decides: the sum typed and whether the club's limits take it.
class CompAddModel {
public:
    explicit CompAddModel(const TOptions& options) : options_(options) {}

    void setTyped(const QString& text) { typed_ = text; }
    // The sum typed, "," or "." as the decimal sign; 0 for anything that is no number.
    double sum() const;
    // The notice that refuses the sum, naming the club's least and most; empty when it is taken.
    QString refusal() const;

private:
    const TOptions& options_;
    QString typed_;
};

}  // namespace zk
