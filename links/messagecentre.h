#pragma once
// A plain FIFO of KelvoNet messages and a dispatcher over several of them.
// The server's own traffic goes through the queue layer's priority queues;
// these serve ready-made command sequences (messagelibrary.h).
//
// Ownership: a TknMessageQueue holds messages without owning them; whoever
// takes a message with GetNext owns it. A TknMessageCentre owns the queues
// added to it whole (freed once drained, or with the centre) and frees the
// message it handed out at MyDelete.

#include <QList>
#include <QString>
#include "links/knmessage.h"

namespace links {

class TknMessageQueue {
public:
    void Add(TknMessage* message);
    TknMessage* GetNext();   // null when empty
    bool GetMore() const { return count_ > 0; }
    int Count() const { return count_; }
    QString GetView() const;

private:
    QList<TknMessage*> messages_;
    int count_ = 0;
};

class TknMessageCentre {
public:
    TknMessageCentre() = default;
    ~TknMessageCentre();
    TknMessageCentre(const TknMessageCentre&) = delete;
    TknMessageCentre& operator=(const TknMessageCentre&) = delete;

    void Add(TknMessageQueue* queue);   // taken over whole
    void Add(TknMessage* message);      // a loose message
    void AddPriority(TknMessage* message);
    // Priority first, then the added queues in order, the loose ones last.
    TknMessage* GetNext();
    bool GetMore() const;
    // Frees the message last handed out.
    void MyDelete();
    bool GetBusy() const { return FCurrentMsg != nullptr; }
    int Total() const { return FTotal; }
    QString GetView() const;

private:
    TknMessageQueue FLoose;
    TknMessageQueue FPriority;
    QList<TknMessageQueue*> FQueues;
    TknMessage* FCurrentMsg = nullptr;
    int FTotal = 0;
};

} // namespace links
