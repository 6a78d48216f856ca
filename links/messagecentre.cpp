#include "links/messagecentre.h"

namespace links {

void TknMessageQueue::Add(TknMessage* message) {
    if (!message) return;
    messages_.append(message);
    ++count_;
}

TknMessage* TknMessageQueue::GetNext() {
    if (messages_.isEmpty()) return nullptr;
    --count_;
    return messages_.takeFirst();
}

QString TknMessageQueue::GetView() const { return QStringLiteral("Queue messages: %1\r\n").arg(count_); }

TknMessageCentre::~TknMessageCentre() {
    qDeleteAll(FQueues);
    delete FCurrentMsg;
}

void TknMessageCentre::Add(TknMessageQueue* queue) {
    if (!queue) return;
    FQueues.append(queue);
    FTotal += queue->Count();
}

void TknMessageCentre::Add(TknMessage* message) {
    if (!message) return;
    FLoose.Add(message);
    ++FTotal;
}

void TknMessageCentre::AddPriority(TknMessage* message) {
    if (!message) return;
    FPriority.Add(message);
    ++FTotal;
}

TknMessage* TknMessageCentre::GetNext() {
    TknMessage* m = FPriority.GetNext();
    while (!m && !FQueues.isEmpty()) {
        TknMessageQueue* q = FQueues.first();
        m = q->GetNext();
        if (!q->GetMore()) {
            FQueues.removeFirst();
            delete q;
        }
    }
    if (!m) m = FLoose.GetNext();
    FCurrentMsg = m;
    return m;
}

bool TknMessageCentre::GetMore() const {
    if (FPriority.GetMore() || FLoose.GetMore()) return true;
    for (const TknMessageQueue* q : FQueues)
        if (q->GetMore()) return true;
    return false;
}

void TknMessageCentre::MyDelete() {
    --FTotal;
    delete FCurrentMsg;
    FCurrentMsg = nullptr;
}

QString TknMessageCentre::GetView() const {
    QString s;
    for (const TknMessageQueue* q : FQueues) s += q->GetView() + QStringLiteral("\r\n");
    s += QStringLiteral("Loose: ") + FLoose.GetView() + QStringLiteral("\r\n");
    s += QStringLiteral("Priority: ") + FPriority.GetView() + QStringLiteral("\r\n");
    s += QStringLiteral("TOTAL: %1").arg(FTotal);
    return s;
}

} // namespace links
