#pragma once

#include <QString>
#include <QStringList>

namespace zk {

// Runs one nft command. The real one starts the nft program; tests record the commands.
class NftRunner {
public:
    virtual ~NftRunner() = default;
    // The arguments go to nft one by one, never through a shell. Returns whether it succeeded;
    // `said` gets what nft printed: its output on success, its complaint on failure.
    virtual bool run(const QStringList& arguments, QString* said) = 0;
};

// Starts nft (by default /usr/sbin/nft) for every command and waits for it.
class NftProgram final : public NftRunner {
public:
    explicit NftProgram(QString program) : program_(std::move(program)) {}
    bool run(const QStringList& arguments, QString* said) override;

private:
    QString program_;
};

}  // namespace zk
