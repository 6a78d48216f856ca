#include "framework/app/errorhandler.h"

#include "framework/common/prompter.h"

namespace framework {

QString TErrorHandler::ShownText(const QString& text, int seconds) {
    if (seconds == 0) return text;
    return text + QStringLiteral("\r\rThis message will disappear in ") + QString::number(seconds) +
           QStringLiteral(" seconds.");
}

void TErrorHandler::record(const QString& text) {
    {
        std::lock_guard lk(mu_);
        errors_.append(text);
    }
    Trace.WriteError(QString(), text);
}

void TErrorHandler::showBox(bool information, const QString& text, int seconds) {
    if (seconds == 0) seconds = DefaultDelay.load();
    record(text);
    prompter().show(information ? BoxKind::Information : BoxKind::Error, ShownText(text, seconds), seconds);
}

void TErrorHandler::Show(const QString& text, int seconds) { showBox(false, text, seconds); }
void TErrorHandler::ShowInformation(const QString& text, int seconds) { showBox(true, text, seconds); }

bool TErrorHandler::ShowAndConfirm(const QString& text) {
    record(text);
    return prompter().confirm(text, ConfirmButtons::OkCancel);
}

QStringList TErrorHandler::Errors() const {
    std::lock_guard lk(mu_);
    return errors_;
}

} // namespace framework
