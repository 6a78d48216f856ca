#include "links/messagelibrary.h"

#include <QFile>
#include <QRandomGenerator>
#include "links/kncontrol.h"

namespace links {

namespace {

template <class M>
M* tagged(uint16_t device, uint32_t tags) {
    return new M(device, tags, tags, tags);
}

} // namespace

std::unique_ptr<TknMessageQueue> LoadRamCode(uint16_t device, const QString& codeFileName) {
    QFile file(codeFileName);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray code = file.readAll();
    if (file.error() != QFileDevice::NoError) return nullptr;

    auto q = std::make_unique<TknMessageQueue>();
    auto* pause = tagged<TknmAutomaticSendSales>(device, 7007);
    pause->SetBytes(1, 100);
    q->Add(pause);
    q->Add(tagged<TknmResetCode>(device, 1001));
    for (qsizetype at = 0; at < code.size(); at += 255) {
        auto* block = tagged<TknmLoadCode>(device, uint32_t(1000 + q->Count()));
        block->Block = code.mid(at, 255);
        block->ExpectedLength = uint8_t(block->Block.size());
        q->Add(block);
    }
    q->Add(tagged<TknmGoCode>(device, 1001));
    auto* resume = tagged<TknmAutomaticSendSales>(device, 7007);
    resume->SetValue(0, 1);
    q->Add(resume);
    return q;
}

std::unique_ptr<TknMessageQueue> TestLocalPort(uint16_t device) {
    auto q = std::make_unique<TknMessageQueue>();
    auto* start = tagged<TknmAutomaticSendSales>(device, 7007);
    start->SetBytes(1, 50);
    q->Add(start);
    auto* rnd = QRandomGenerator::global();
    for (int i = 0; i < 50; ++i) {
        const uint32_t n = uint32_t(1000 + q->Count());
        auto* m = tagged<TknmLocalPort>(device, n);
        m->SetPort(1);
        QByteArray text = QByteArray::number(n) + ' ';
        while (text.size() < 32) text.append(char(rnd->bounded(31, 126)));
        m->SetDataBytes(text);
        q->Add(m);
    }
    return q;
}

std::unique_ptr<TknMessageQueue> SetupKeyboard(uint16_t device) {
    auto q = std::make_unique<TknMessageQueue>();
    for (int k = 1; k <= 25; ++k) {
        auto key = std::make_shared<TKey>();
        key->KeyNumber = uint8_t(k);
        key->SetKeyType(6);
        key->KeyValue = 1;
        key->SetDescription(QStringLiteral("Test key 1"));
        auto* type = tagged<TknmSetKeyType>(device, 7);
        type->Add(key);
        auto* desc = tagged<TknmSetKeyDescription>(device, 8);
        desc->Add(key);
        q->Add(type);
        q->Add(desc);
    }
    return q;
}

std::unique_ptr<TknMessageQueue> SetupIdleMessage(uint16_t device) {
    auto q = std::make_unique<TknMessageQueue>();
    q->Add(tagged<TknmSystemTime>(device, 1));
    auto* idle = tagged<TknmDisplayIdleString>(device, 2);
    idle->SetIdleMessage(1, QStringLiteral("~4~6"));
    idle->SetIdleMessage(2, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    idle->SetIdleMessage(3, QStringLiteral("hihihihihihihihihihihihhihihihih"));
    q->Add(idle);
    auto* time = tagged<TknmDisplayIdleTime>(device, 3);
    time->SetValue(1, 3);
    q->Add(time);
    return q;
}

} // namespace links
