// Fuzz target: the texts SQL-mode sales read from outside, the MOVEMENT
// document the data-access library posts and the loyalty web service's
// answers. Every input must read without a crash or undefined behaviour; a
// document read whole keeps every number in its range, and an answer is
// either this service's response or a refusal with its reason.
#include <cstdint>
#include <QByteArray>
#include <QString>

#include "dataaccess/movementxml.h"
#include "sales/loyaltyservice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString why;
    if (const auto doc = dataaccess::ReadMovementDocument(QString::fromLatin1(bytes), why)) {
        if (doc->saleNumber < 0 || doc->saleNumber > 65535 || doc->tillID < 0 || doc->tillID > 65535) __builtin_trap();
    } else if (why.isEmpty()) {
        __builtin_trap();
    }
    why.clear();
    const auto answer = sales::loyalty::LoyaltyServiceSoap::ReadAnswer(bytes, QStringLiteral("http://kelvo.example/loyalty"),
                                                                       QStringLiteral("SubmitSale"), why);
    if (!answer && why.isEmpty()) __builtin_trap();
    return 0;
}
