#pragma once

#include <QString>
#include <stdexcept>

namespace zk::install {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Anything that ends a run early. Callers tell a wrong call (usage) from a failed run by the exit
// code, so that set-up scripts can react differently to both.
class InstallError : public std::runtime_error {
public:
    explicit InstallError(const QString& message, int exitCode = kExitFailure)
        : std::runtime_error(message.toStdString()), message_(message), exitCode_(exitCode) {}

    const QString& message() const { return message_; }
    int exitCode() const { return exitCode_; }

private:
    QString message_;
    int exitCode_;
};

}  // namespace zk::install
