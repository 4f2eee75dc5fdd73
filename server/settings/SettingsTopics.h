#pragma once

#include <QString>

#include <array>

namespace zk {

// One topic of the settings window: the number of the page it shows, the language key of its
// node's caption and its help topic (empty when it has none).
struct SettingsTopic {
    int page;
    const char* captionKey;
    const char* helpTopic;
};

inline constexpr int kComputersPage = 0;
inline constexpr int kUsersPage = 1;
inline constexpr int kTariffsPage = 2;
inline constexpr int kRightsPage = 3;
inline constexpr int kClientsPage = 4;
inline constexpr int kOptionsPage = 5;
inline constexpr int kSoundsPage = 6;
inline constexpr int kPrinterPage = 7;
inline constexpr int kTrafficPage = 8;
inline constexpr int kHardwarePage = 9;
inline constexpr int kGoodsPage = 11;
inline constexpr int kClientOptionsPage = 12;

// The nodes of the tree, top to bottom.
inline constexpr std::array<SettingsTopic, 12> kSettingsTopics = {{
    {kComputersPage, "Computers", "/html/boss_settings_computers.html"},
    {kUsersPage, "Users", "/html/boss_settings_users.html"},
    {kClientsPage, "Clients", "/html/boss_settings_clients.html"},
    {kTariffsPage, "Tarifs", "/html/boss_settings_tarifs.html"},
    {kGoodsPage, "Sideline", "/html/boss_settings_services.html"},
    {kRightsPage, "Rights", "/html/boss_settings_rights.html"},
    {kOptionsPage, "Options", "/html/boss_settings_options.html"},
    {kSoundsPage, "Sounds", ""},
    {kPrinterPage, "Printer", ""},
    {kTrafficPage, "Traffic", ""},
    {kHardwarePage, "Hardware", ""},
    {kClientOptionsPage, "Zelkar3Client", ""},
}};

// The order in which the pages hear of a change of page.
inline constexpr std::array<int, 12> kShowPageOrder = {
    kComputersPage, kUsersPage,  kTariffsPage, kGoodsPage,   kRightsPage,   kOptionsPage,
    kClientsPage,   kSoundsPage, kPrinterPage, kTrafficPage, kHardwarePage, kClientOptionsPage};

// Which page the settings window shows, what leaving it takes, and its help topic.
class SettingsNavigation {
public:
    int current() const { return current_; }
    // Moves to `page`; true when the client options page is left, which stores its values then.
    bool choose(int page) {
        const bool leavingClientOptions = current_ == kClientOptionsPage && page != current_;
        current_ = page;
        return leavingClientOptions;
    }
    QString helpTopic() const {
        for (const SettingsTopic& t : kSettingsTopics) {
            if (t.page == current_) {
                return QLatin1String(t.helpTopic);
            }
        }
        return QString();
    }

private:
    int current_ = kComputersPage;
};

}  // namespace zk
