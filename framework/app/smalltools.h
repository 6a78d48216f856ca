#pragma once
// The framework's small public tools: numbered flags in one integer, a
// text holder with reversible and one-way transforms to compose scramblers
// from, checkable named items on a check-list box, and a TCP client socket
// whose events go to its owner's handlers.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <QString>

class QListWidget;
class QObject;
class QTcpSocket;

namespace framework {

// Flag n (1 to 32) is bit n - 1 of Value.
class TBooleanFlags {
public:
    uint32_t Value = 0;
    void Clear() { Value = 0; }
    bool GetFlag(int n) const;
    void SetFlag(int n, bool on);
    // Element i is bit i; an element counts only when its byte is exactly 1.
    void SetFlags(const std::vector<uint8_t>& flags);
    // Through the common binary conversions (a negative Value as signed).
    QString AsBinaryText() const;
    void SetFromBinaryText(const QString& digits);
};

// Positions are 1-based, as the transforms are written.
class TBaseEncryption {
public:
    QString Text;
    bool Lower();
    bool Upper();
    bool Reverse();
    // The text written in rows of n, read by columns; n <= 0 empties it.
    bool Interleave(int n);
    bool PadToLength(int length, const QString& pad);
    // The block of count characters from start moves to the end.
    bool CutToEnd(int start, int count);
    bool SlideASCII(int shift);
    bool SubSlideASCII(int start, int count, int shift);
    bool ReplaceSubString(const QString& oldText, const QString& newText);
    int32_t ASCIISum() const;
};

class TBASECheckListDirector {
public:
    virtual ~TBASECheckListDirector() = default;
    virtual bool AddItem(const QString& name, bool checked) = 0;
    virtual bool SetItemByIndex(int index, bool checked) = 0;
    virtual bool SetItemByName(const QString& name, bool checked) = 0;
    virtual bool GetItemByIndex(int index) = 0;
    virtual bool GetItemByName(const QString& name) = 0;
    virtual bool SetAllItems(bool checked) = 0;
};

// Works on a QListWidget (exactly that class) of checkable items; names
// match without regard to letter case. Without a box every operation does
// nothing and answers as for an empty box.
class TCheckListDirector : public TBASECheckListDirector {
public:
    explicit TCheckListDirector(QObject* object);
    QListWidget* CheckListBox = nullptr;

    void BeginUpdate();
    void EndUpdate();
    int ItemCount() const;
    void ClearItems();
    int CountChecked() const;
    bool AddItem(const QString& name, bool checked) override;
    bool SetItemByIndex(int index, bool checked) override;
    bool SetItemByName(const QString& name, bool checked) override;
    bool GetItemByIndex(int index) override;
    bool GetItemByName(const QString& name) override;
    bool SetAllItems(bool checked) override;
};

// A TCP client: Connect names the host, SetPort the port; Open connects.
// Every event reaches the owner's handler when one is set; an error is
// passed on and the socket closed. Main thread (the socket's thread).
class TClientSocketDirector {
public:
    TClientSocketDirector();
    ~TClientSocketDirector();
    TClientSocketDirector(const TClientSocketDirector&) = delete;
    TClientSocketDirector& operator=(const TClientSocketDirector&) = delete;

    std::unique_ptr<QTcpSocket> Socket;
    QString Host;
    std::function<void(TClientSocketDirector*, QTcpSocket*)> OnConnect, OnDisconnect, OnRead;
    std::function<void(TClientSocketDirector*, QTcpSocket*, int errorEvent, int errorCode)> OnError;
    int32_t Port = 0;

    bool Connect(const QString& host);
    void SetPort(int port);
    // Starts connecting to Host:Port; the connect event tells when it is up.
    void Open();
    bool IsOpen() const;
    bool Disconnect();
    void CloseSockets();
    bool SendText(const QString& text);
    QString LocalAddress() const;

private:
    bool open_ = false;
};

} // namespace framework
