#pragma once
// The serial port the till links drive. Ports are known by their COM number
// (1 to 20) as the port records and the setup screens number them; Linux
// device names carry no such number, so each COM number is mapped to a device
// file through the machine settings store:
//
//     key   "Software\Kelvo POS\Corvix\Comm Devices"
//     value "COM<n>" (text) = device file, e.g. "/dev/ttyUSB0"
//
// A COM number without an entry maps to /dev/ttyS<n-1>. Tests install their
// own map (pseudo-terminal slaves) with setComDeviceMap.
//
// Threading: a port belongs to the thread that created it (the main thread
// for the till links). Nothing here blocks: writes are queued in the port's
// own output buffer and pushed to the device as far as it takes them now;
// what is left is pushed from the event loop as the device frees room, and
// "the output has drained" is an event (outputDrained), never a wait.
//
// Flow control: {hwfUseRTS, hwfRequireCTS} is the driver's RTS/CTS handshake
// (modem lines). {hwfRequireCTS} alone is CTS-only flow: the port holds its
// output while the far end keeps CTS low and leaves RTS as setRts put it, so
// it is done here and not by the driver (whose handshake drives RTS too).

#include <cstdint>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;
class QSocketNotifier;
class QTimer;

namespace platform {

// Hardware flow options of a line.
enum HwFlowOption : unsigned {
    hwfUseRTS = 1u << 0,      // RTS follows the receive buffer (RTS/CTS handshake)
    hwfRequireCTS = 1u << 1,  // transmit only while the far end raises CTS
};

// Modem-line bits of the modem-status trigger and its event.
enum ModemLine : uint8_t {
    mlCTSChange = 0x10,
};

// How many times the writer lets the port push its output before it goes on
// without waiting for the rest: an output the line cannot take (CTS held
// low, flow suspended) never holds the caller up.
constexpr int MaxDrainRounds = 21;

class SerialPort : public QObject {
    Q_OBJECT
public:
    using ComDeviceMap = std::function<QString(int comNumber)>;

    static constexpr int MaxComNumber = 20;
    static constexpr const char* ComDevicesKey = "Software\\Kelvo POS\\Corvix\\Comm Devices";

    // The device file of a COM number (empty for a number outside 1..20).
    static QString deviceForComNumber(int comNumber);
    // Replaces the settings-store map (nullptr puts it back).
    static void setComDeviceMap(ComDeviceMap map);

    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    void setComNumber(int comNumber);
    int comNumber() const { return comNumber_; }

    // Opens the device of the COM number with the current settings; false
    // (and the port stays closed) when the device cannot be opened.
    bool open();
    void close();
    bool isOpen() const;
    QString errorText() const { return errorText_; }

    // Any standard rate (1200 to 115200); takes effect at once on an open port.
    void setBaudRate(int baud);
    int baudRate() const { return baud_; }
    void setHwFlowOptions(unsigned options);
    unsigned hwFlowOptions() const { return flow_; }
    void setRts(bool on);
    bool rts() const { return rts_; }

    // A modem line whose port the dialler opens and hands over ("TAPI mode").
    void setTapiMode(bool on) { tapiMode_ = on; }
    bool tapiMode() const { return tapiMode_; }

    // Queues the bytes and pushes as many as the device takes now.
    // Returns false when the port is closed.
    bool write(const QByteArray& bytes);
    // While held, the data writes above are dropped (true is still
    // answered) and what they left queued is gone: the dialler talks to the
    // modem of a connected line with writeCommand alone, as the modem
    // needs silence on the line around its escape sequence. The line is the
    // modem's then: flushOutput keeps the queued commands, and flushInput
    // hands what has arrived out through dataRead instead of dropping it,
    // so a link that goes on polling never swallows the modem's answer.
    void setDataWritesHeld(bool held);
    bool dataWritesHeld() const { return writesHeld_; }
    bool writeCommand(const QByteArray& bytes);
    // DTR; a device without modem lines (a pseudo-terminal) ignores it.
    void setDtr(bool on);
    // DCD as the device reports it; none from a device without modem lines.
    std::optional<bool> carrierDetect() const;
    // One round of pushing the output buffer to the device, as far as the
    // device and CTS-only flow allow now; never waits.
    void processCommunications();
    // Pushes up to `rounds` times while output is pending; true when nothing
    // is left (bytes in the driver's queue count as pending).
    bool drainOutput(int rounds = MaxDrainRounds);
    int bytesAvailable() const;
    QByteArray readAll();
    void flushInput();
    void flushOutput();
    // Bytes still waiting in our buffer or the driver's output queue.
    bool outputPending() const;
    // Raises outputDrained once nothing is pending (at once, from the event
    // loop, when nothing is pending now).
    void notifyWhenDrained();

    // Modem-status trigger: armed with a mask of ModemLine bits, it fires
    // modemStatusChanged once for the next change of those lines and is then
    // spent until armed again. Devices that report their lines are watched;
    // injectModemStatusChange stands in for a line change on the others.
    void armModemStatusTrigger(uint8_t mask);
    void disarmModemStatusTrigger();
    bool modemStatusTriggerArmed() const { return triggerMask_ != 0; }
    void injectModemStatusChange(uint8_t changedLines);

    // The CTS line as the device reports it; a device without modem lines
    // (a pseudo-terminal) reads high unless injectCts has set a level.
    bool cts() const;
    // Stands in for the far end raising or dropping CTS on a device that
    // does not report its lines; a change also counts as a CTS change for
    // the modem-status trigger.
    void injectCts(bool high);

signals:
    void dataAvailable(int count);
    // The bytes every readAll handed out, whoever called it: the dialler
    // watches a connected modem line for the modem's own words while the
    // link reads the line.
    void dataRead(const QByteArray& bytes);
    void outputDrained();
    void modemStatusChanged(uint8_t changedLines);

private:
    void applySettings();
    void checkDrained();
    void pollModemLines();
    int driverOutputQueue() const;
    bool outputHeldByCts() const;
    void watchOutput();

    QSerialPort* port_ = nullptr;
    QTimer* drainTimer_ = nullptr;
    QTimer* lineTimer_ = nullptr;
    QTimer* ctsTimer_ = nullptr;             // looks at CTS while output is held for it
    QSocketNotifier* writable_ = nullptr;    // the device has room again
    QByteArray out_;                         // output not yet taken by the device
    int comNumber_ = 1;
    int baud_ = 115200;
    unsigned flow_ = 0;
    bool rts_ = false;
    bool tapiMode_ = false;
    bool writesHeld_ = false;
    bool drainWanted_ = false;
    uint8_t triggerMask_ = 0;
    int lastLines_ = -1;
    int injectedCts_ = -1;   // -1: none, else the level the test set
    QString errorText_;
};

} // namespace platform
