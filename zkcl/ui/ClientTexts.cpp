/*
 * Holds the client's on-screen wording per language and turns a server refusal into it.
 * forLanguage fills every field in Russian for "ru" and in English for any other language.
 * refusal() picks the client's sentence for a known reason code, with the refusal's figure put in
 * where the sentence has a %1, and otherwise returns the server's own words. LockWindow and the
 * pages keep a reference to one such set, so it must outlive them.
 */
#include "ui/ClientTexts.h"

#include "protocol/Wire.h"

#include <utility>

namespace zk::cl {

ClientTexts ClientTexts::forLanguage(const QString& language) {
    if (language == QLatin1String("ru")) {
        // The braces fill the fields in declaration order, so each list must keep exactly the
        // order of ClientTexts; two swapped strings would still compile and show the wrong text.
        return {
            QStringLiteral("Компьютер"),
            QStringLiteral("Компьютер свободен"),
            QStringLiteral("Клиент не настроен: %1"),
            QStringLiteral("Вход по счёту"),
            QStringLiteral("Номер или имя счёта"),
            QStringLiteral("Пароль"),
            QStringLiteral("Код безопасности № %1"),
            QStringLiteral("Войти"),
            QStringLiteral("Отмена"),
            QStringLiteral("Знак \"/\" здесь недопустим"),
            QStringLiteral("Счёт"),
            QStringLiteral("Остаток"),
            QStringLiteral("Тариф"),
            QStringLiteral("Сумма"),
            QStringLiteral("Сколько времени?"),
            QStringLiteral("До %1"),
            QStringLiteral("С %1 до %2 за %3"),
            QStringLiteral("&Заказать"),
            QStringLiteral("&Купить за %1"),
            QStringLiteral("Выйти"),
            QStringLiteral("Осталось"),
            QStringLiteral("Время сеанса"),
            QStringLiteral("Закончить сеанс"),
            QStringLiteral("Клуб закрывается"),
            QStringLiteral("Экран закроется через %1 с"),
            QStringLiteral("Скидка"),
            QStringLiteral("скидка %1%"),
            QStringLiteral("Счёт за последний сеанс"),
            QStringLiteral("Этот тариф здесь не продаётся"),
            QStringLiteral("Этот пакет в этот час не продаётся"),
            QStringLiteral("Пакет теперь стоит %1"),
            QStringLiteral("Сумма должна быть не меньше %1"),
            QStringLiteral("Сумма должна быть не больше %1"),
            QStringLiteral("На счёте нет такой суммы"),
            QStringLiteral("Счёт заблокирован: обратитесь к оператору"),
        };
    }
    // The "&" in the order and buy texts makes the next letter the button's Alt shortcut; in
    // percentOff, arg(10) fills %1 and the following % stays, giving "10% off".
    return {
        QStringLiteral("Computer"),
        QStringLiteral("This computer is free"),
        QStringLiteral("The client is not set up: %1"),
        QStringLiteral("Log on with your account"),
        QStringLiteral("Account number or name"),
        QStringLiteral("Password"),
        QStringLiteral("Security code No. %1"),
        QStringLiteral("Log on"),
        QStringLiteral("Cancel"),
        QStringLiteral("The character \"/\" cannot be used here"),
        QStringLiteral("Account"),
        QStringLiteral("Balance"),
        QStringLiteral("Tariff"),
        QStringLiteral("Sum"),
        QStringLiteral("How much time?"),
        QStringLiteral("Until %1"),
        QStringLiteral("From %1 to %2 for %3"),
        QStringLiteral("&Order"),
        QStringLiteral("&Buy for %1"),
        QStringLiteral("Leave"),
        QStringLiteral("Time left"),
        QStringLiteral("Session time"),
        QStringLiteral("Stop my session"),
        QStringLiteral("The club is closing"),
        QStringLiteral("This screen closes in %1 s"),
        QStringLiteral("Discount"),
        QStringLiteral("%1% off"),
        QStringLiteral("The bill of the last session"),
        QStringLiteral("This tariff is not on sale here"),
        QStringLiteral("This packet is not on sale at this hour"),
        QStringLiteral("The packet now costs %1"),
        QStringLiteral("The sum must be at least %1"),
        QStringLiteral("The sum must be at most %1"),
        QStringLiteral("The account does not hold this sum"),
        QStringLiteral("The account is blocked: please ask the operator"),
    };
}

QString ClientTexts::refusal(const ClientView::Refusal& refusal) const {
    // Every sentence is built, figure filled in, before the reason is matched; kMinimum with
    // figure "50" gives "The sum must be at least 50".
    const std::pair<QLatin1String, QString> own[] = {
        {wire::refusal::kTariff, refusedTariff},
        {wire::refusal::kNotNow, refusedNotNow},
        {wire::refusal::kPrice, refusedPrice.arg(refusal.figure)},
        {wire::refusal::kMinimum, refusedMinimum.arg(refusal.figure)},
        {wire::refusal::kMaximum, refusedMaximum.arg(refusal.figure)},
        {wire::refusal::kMoney, refusedMoney},
        {wire::refusal::kBlocked, refusedBlocked},
    };
    for (const auto& [reason, text] : own) {
        // Exact text match; a reason missing from the table yields refusal.words unchanged.
        if (refusal.reason == reason) {
            return text;
        }
    }
    return refusal.words;
}

}  // namespace zk::cl
