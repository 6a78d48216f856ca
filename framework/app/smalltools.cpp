/*
 * Implements four independent helpers that share no state with each other. The flag and text tools
 * work directly on one public value, so calls can be chained in any order and each starts from
 * what the last one left. The check-list methods go through the row index, with the name versions
 * searching for the row first. The socket helper turns Qt signals into calls of the owner's
 * handlers and keeps its own open flag, which follows the request to connect rather than the state
 * of the connection.
 */
#include "framework/app/smalltools.h"

#include <QListWidget>
#include <QTcpSocket>

#include "framework/common/common.h"
#include "platform/cp1252.h"

namespace framework {

// ---- TBooleanFlags -------------------------------------------------------------

bool TBooleanFlags::GetFlag(int n) const {
    // Outside 1 to 32 the shift below would be undefined, so such a flag reads as off.
    if (n <= 0 || n > 32) return false;
    return (Value >> (n - 1)) & 1u;
}

void TBooleanFlags::SetFlag(int n, bool on) {
    if (n <= 0 || n > 32) return;
    // Flag 3 gives 1 << 2 = 4; the other bits of Value are kept.
    const uint32_t bit = 1u << (n - 1);
    Value = on ? (Value | bit) : (Value & ~bit);
}

void TBooleanFlags::SetFlags(const std::vector<uint8_t>& flags) {
    // The old flags are dropped first, so a short vector leaves the higher flags off; elements
    // past the 32nd are ignored.
    Value = 0;
    for (size_t i = 0; i < flags.size() && i < 32; ++i)
        if (flags[i] == 1) Value |= 1u << i;
}

QString TBooleanFlags::AsBinaryText() const { return Common().Convert.IntegerToBinary(int32_t(Value)); }

void TBooleanFlags::SetFromBinaryText(const QString& digits) {
    Value = uint32_t(Common().Convert.BinaryToInteger(digits.trimmed()));
}

// ---- TBaseEncryption -----------------------------------------------------------

bool TBaseEncryption::Lower() {
    Text = Text.toLower();
    return true;
}

bool TBaseEncryption::Upper() {
    Text = Text.toUpper();
    return true;
}

bool TBaseEncryption::Reverse() {
    std::reverse(Text.begin(), Text.end());
    return true;
}

bool TBaseEncryption::Interleave(int n) {
    if (n <= 0) {
        Text.clear();
        return true;
    }
    QString out;
    out.reserve(Text.size());
    // With n = 2, "abcdef" has the rows ab, cd, ef and becomes "acebdf". When n divides the
    // length, a second call with length / n restores the text: here n = 3.
    for (int column = 0; column < n; ++column)
        for (qsizetype i = column; i < Text.size(); i += n) out += Text[i];
    Text = out;
    return true;
}

bool TBaseEncryption::PadToLength(int length, const QString& pad) {
    // An empty pad would make the modulo below divide by zero. The pad repeats from its first
    // character: "a" to length 5 with "xy" gives "axyxy". Longer text is not cut.
    if (pad.isEmpty()) return true;
    for (int i = 0; Text.size() < length; ++i) Text += pad[i % pad.size()];
    return true;
}

bool TBaseEncryption::CutToEnd(int start, int count) {
    if (start < 1 || count <= 0 || start > Text.size()) return true;
    const qsizetype from = start - 1;
    // A count past the end is cut to what is left. "abcdef" with start 2 and count 3 moves "bcd"
    // and gives "aefbcd".
    const qsizetype n = std::min<qsizetype>(count, Text.size() - from);
    const QString block = Text.mid(from, n);
    Text = Text.left(from) + Text.mid(from + n) + block;
    return true;
}

bool TBaseEncryption::SlideASCII(int shift) { return SubSlideASCII(1, int(Text.size()), shift); }

bool TBaseEncryption::SubSlideASCII(int start, int count, int shift) {
    QByteArray bytes = platform::toCp1252(Text);
    // The sum wraps within a byte, also for negative shifts: 65 - 70 = -5 becomes 251. Positions
    // before 1 use up part of count: start -1 with count 3 changes position 1 alone.
    for (int i = std::max(start, 1); i < start + count && i <= bytes.size(); ++i)
        bytes[i - 1] = char(uint8_t((uint8_t(bytes[i - 1]) + shift) % 256 + 256) % 256);
    Text = platform::fromCp1252(bytes);
    return true;
}

bool TBaseEncryption::ReplaceSubString(const QString& oldText, const QString& newText) {
    // Qt matches an empty search text around every character, so it is left out here.
    if (!oldText.isEmpty()) Text.replace(oldText, newText, Qt::CaseSensitive);
    return true;
}

int32_t TBaseEncryption::ASCIISum() const {
    int32_t sum = 0;
    // The cast makes bytes from 128 up count as positive where char is signed: 0xE9 adds 233, not
    // -23.
    for (char c : platform::toCp1252(Text)) sum += uint8_t(c);
    return sum;
}

// ---- TCheckListDirector --------------------------------------------------------

TCheckListDirector::TCheckListDirector(QObject* object) {
    // The exact class name is compared, so a subclass of QListWidget is refused too. The pointer
    // is not owned; the box must outlive its use here.
    if (object && qstrcmp(object->metaObject()->className(), "QListWidget") == 0)
        CheckListBox = static_cast<QListWidget*>(object);
}

void TCheckListDirector::BeginUpdate() {
    if (CheckListBox) CheckListBox->setUpdatesEnabled(false);
}
void TCheckListDirector::EndUpdate() {
    if (CheckListBox) CheckListBox->setUpdatesEnabled(true);
}
int TCheckListDirector::ItemCount() const { return CheckListBox ? CheckListBox->count() : 0; }
void TCheckListDirector::ClearItems() {
    if (CheckListBox) CheckListBox->clear();
}

int TCheckListDirector::CountChecked() const {
    int n = 0;
    for (int i = 0; i < ItemCount(); ++i) n += CheckListBox->item(i)->checkState() == Qt::Checked;
    return n;
}

bool TCheckListDirector::AddItem(const QString& name, bool checked) {
    if (!CheckListBox) return true;
    auto* item = new QListWidgetItem(name, CheckListBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Qt shows no check mark for an item until a check state has been set, even when the item is
    // user-checkable.
    item->setCheckState(Qt::Unchecked);
    return SetItemByName(name, checked);
}

bool TCheckListDirector::SetItemByIndex(int index, bool checked) {
    if (index >= 0 && index < ItemCount()) CheckListBox->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return true;
}

bool TCheckListDirector::SetItemByName(const QString& name, bool checked) {
    // The first match in row order wins; an unknown name changes nothing and still returns true.
    for (int i = 0; i < ItemCount(); ++i)
        if (CheckListBox->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) return SetItemByIndex(i, checked);
    return true;
}

// False means unchecked or no such row; the caller cannot tell which.
bool TCheckListDirector::GetItemByIndex(int index) {
    return index >= 0 && index < ItemCount() && CheckListBox->item(index)->checkState() == Qt::Checked;
}

bool TCheckListDirector::GetItemByName(const QString& name) {
    for (int i = 0; i < ItemCount(); ++i)
        if (CheckListBox->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) return GetItemByIndex(i);
    return false;
}

bool TCheckListDirector::SetAllItems(bool checked) {
    for (int i = 0; i < ItemCount(); ++i) SetItemByIndex(i, checked);
    return true;
}

// ---- TClientSocketDirector -----------------------------------------------------

TClientSocketDirector::TClientSocketDirector() : Socket(std::make_unique<QTcpSocket>()) {
    QTcpSocket* s = Socket.get();
    QObject::connect(s, &QTcpSocket::connected, s, [this] {
        if (OnConnect) OnConnect(this, Socket.get());
    });
    QObject::connect(s, &QTcpSocket::disconnected, s, [this] {
        // Cleared before the handler runs, so the handler sees IsOpen() false and may call Open
        // again.
        open_ = false;
        if (OnDisconnect) OnDisconnect(this, Socket.get());
    });
    QObject::connect(s, &QTcpSocket::readyRead, s, [this] {
        if (OnRead) OnRead(this, Socket.get());
    });
    QObject::connect(s, &QTcpSocket::errorOccurred, s, [this](QAbstractSocket::SocketError e) {
        // A peer closing its end is the disconnect event, not an error.
        if (e == QAbstractSocket::RemoteHostClosedError) return;
        // The handler runs before the socket is closed and gets the same Qt error number in both
        // arguments.
        if (OnError) OnError(this, Socket.get(), int(e), int(e));
        CloseSockets();
    });
}

TClientSocketDirector::~TClientSocketDirector() {
    // abort() can emit disconnected, so the handlers are removed first; the owner may itself be in
    // the middle of its destruction.
    OnConnect = OnDisconnect = OnRead = nullptr;
    OnError = nullptr;
    Socket->abort();
}

bool TClientSocketDirector::Connect(const QString& host) {
    Host = host;
    return !host.isEmpty();
}

void TClientSocketDirector::SetPort(int port) {
    // Read before CloseSockets clears it; an open client is reconnected on the new port, a closed
    // one stays closed.
    const bool wasOpen = open_;
    CloseSockets();
    Port = port;
    if (wasOpen) Open();
}

void TClientSocketDirector::Open() {
    // Set at the request, so IsOpen() is already true while the connection is still being made.
    open_ = true;
    Socket->connectToHost(Host, quint16(Port));
}

bool TClientSocketDirector::IsOpen() const { return open_; }

bool TClientSocketDirector::Disconnect() {
    CloseSockets();
    return true;
}

void TClientSocketDirector::CloseSockets() {
    open_ = false;
    // abort() closes at once and discards bytes not yet written.
    Socket->abort();
}

bool TClientSocketDirector::SendText(const QString& text) {
    // write() queues the bytes and returns; the true result says nothing about delivery.
    Socket->write(platform::toCp1252(text));
    return true;
}

QString TClientSocketDirector::LocalAddress() const { return Socket->localAddress().toString(); }

} // namespace framework
