#pragma once
// Pages and device texts on a serial port: the two exception actions that
// write a short text to a device on one of the server's own serial ports
// (a pager transmitter, or any serial device), apart from the till links.
//
// Each text opens its port for the one message (19200 baud, 8 data bits, no
// parity, one stop bit, RTS/CTS hardware flow), writes the frame one
// character at a time with at least 20 ms after each, and closes the port.
// A 60-character page takes 1.2 s, so the output runs on the pager worker,
// never on the main thread: the main thread builds the frame (the clerk and
// area look-ups use its data) and hands it over without waiting. Frames go
// out one after the other in the order they were handed over.
//
// A port that cannot be opened sends nothing; a journal-only line names it.
// Nothing goes back to the till.

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>

namespace platform { class SerialPort; }

namespace sales {

constexpr int PagerBaudRate = 19200;
constexpr int PagerCharacterPauseMs = 20;
constexpr int PagerClerkWidth = 16;

// CR, address, CR, message, [" from " clerk text], [" in " location], CR.
QByteArray PageFrame(const QString& address, const QString& message, const std::optional<QString>& clerkText,
                     const std::optional<QString>& locationName);
// CR, address, CR, text, CR.
QByteArray SerialTextFrame(const QString& address, const QByteArray& text);
// The clerk's name cut to 16 characters, right-aligned in 16 columns.
QString PagerClerkText(const QString& name);

// Writes the text to an open port, each character followed by at least
// PagerCharacterPauseMs of the port's own processing. Worker thread.
void SendPagerText(platform::SerialPort& port, const QByteArray& text);

// The page of an exception: the location is the area with that number when
// it exists, the clerk the one of the local Clerks table. Main thread.
void PageStaff(int comNumber, const QString& address, const QString& message, uint16_t location, uint16_t clerk);
// A till's text sent to a serial device. Main thread.
void SendDeviceText(int comNumber, const QString& address, const QByteArray& text);

// Hands a frame to the pager worker (started on first use and registered
// with the program's workers). False when it cannot be taken (shutdown).
bool QueuePagerFrame(int comNumber, const QByteArray& frame);
// Tests: waits until every frame handed over has been written, at most
// timeoutMs; true when none is left.
bool WaitForPagerIdle(int timeoutMs);

} // namespace sales
