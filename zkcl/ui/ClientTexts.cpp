#include "ui/ClientTexts.h"

namespace zk::cl {

ClientTexts ClientTexts::forLanguage(const QString& language) {
    if (language == QLatin1String("ru")) {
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
            QStringLiteral("&Заказать"),
            QStringLiteral("Выйти"),
            QStringLiteral("Осталось"),
            QStringLiteral("Время сеанса"),
            QStringLiteral("Закончить сеанс"),
            QStringLiteral("Клуб закрывается"),
            QStringLiteral("Экран закроется через %1 с"),
        };
    }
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
        QStringLiteral("&Order"),
        QStringLiteral("Leave"),
        QStringLiteral("Time left"),
        QStringLiteral("Session time"),
        QStringLiteral("Stop my session"),
        QStringLiteral("The club is closing"),
        QStringLiteral("This screen closes in %1 s"),
    };
}

}  // namespace zk::cl
