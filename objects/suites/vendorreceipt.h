#pragma once
// Vendor receipts on a serial receipt printer: TAproComPortDirector writes
// text lines to a COM port (9600 baud, 8 data bits, no parity, 1 stop bit,
// the RTS/CTS handshake driven by RTS, no software flow control), each line
// followed by LF then CR.
//
// The port is opened once for a whole text and closed after it has drained
// (not once per line), so a copy of a receipt is one open. SendStrings
// blocks its caller until the text has left the port or the time limit
// passed: call it from a worker, never from the main thread. The vendor
// order's PrintReceipt does (vending.h).
//
// SendChar puts one byte on the port and never waits: it keeps the port
// open after it (opening it when it is not), and the output is pushed from
// the event loop of the thread that called it as the line takes it. A
// SendStrings on the same director goes through that open port and closes
// it as usual. Use one director from one thread.
//
// The bodies of the back-office procedures vending calls are registered by
// RegisterVendingProcedures (where none is provided):
//   sp_tblVendorEvent_CalculateCommission g, v, l, e   one row whose
//       Commission is the vendor's sales at the event and location in the
//       stock categories that the vendor's type pays through group g, times
//       the rate of the group's range that holds the quantity sold, / 100

#include <atomic>
#include <memory>
#include <QString>
#include <QStringList>

namespace platform {
class SerialPort;
}

namespace objects::suites {

class TAproComPortDirector {
public:
    // The port's output buffer (bytes) that SendChar fills.
    static constexpr int OutputBufferSize = 4096;

    TAproComPortDirector();
    ~TAproComPortDirector();
    // Another number closes a port SendChar left open.
    void SetPort(int comNumber);
    int Port() const { return port_; }
    // Opens the port, writes every line with LF CR, waits for the output to
    // drain, closes the port. False (with ErrorText) when the port cannot
    // be opened, a write fails or the line does not take the text in time.
    bool SendStrings(const QStringList& lines);
    // One line the same way.
    bool SendString(const QString& line) { return SendStrings(QStringList{line}); }
    // Queues the one byte on the port and returns at once. False (with
    // ErrorText, nothing sent) when the port cannot be opened, the line has
    // failed, or the output buffer has no room left for the byte: bytes put
    // since the output last drained count as still in it.
    bool SendChar(char ch);
    QString ErrorText() const { return error_; }
    // Asks a send in progress to give up (shutdown).
    void RequestStop() { stop_ = true; }
    // The bytes of a text as the printer gets them.
    static QByteArray Encode(const QStringList& lines);

private:
    std::unique_ptr<platform::SerialPort> openPort();

    int port_ = 0;
    std::unique_ptr<platform::SerialPort> held_;   // left open by SendChar
    int heldQueued_ = 0;                           // bytes SendChar put since the output drained
    QString error_;
    std::atomic<bool> stop_{false};
};

void RegisterVendingProcedures(bool replace);

} // namespace objects::suites
