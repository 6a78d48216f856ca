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
// for the till links). Nothing here blocks: writes are queued and pushed to
// the device as far as it takes them now, and "the output has drained" is an
// event (outputDrained), never a wait.

#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;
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

    // 9600 to 115200; takes effect at once on an open port.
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
    // Returns false when the port is closed or the device refused them.
    bool write(const QByteArray& bytes);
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

signals:
    void dataAvailable(int count);
    void outputDrained();
    void modemStatusChanged(uint8_t changedLines);

private:
    void applySettings();
    void checkDrained();
    void pollModemLines();
    int driverOutputQueue() const;

    QSerialPort* port_ = nullptr;
    QTimer* drainTimer_ = nullptr;
    QTimer* lineTimer_ = nullptr;
    int comNumber_ = 1;
    int baud_ = 115200;
    unsigned flow_ = 0;
    bool rts_ = false;
    bool tapiMode_ = false;
    bool drainWanted_ = false;
    uint8_t triggerMask_ = 0;
    int lastLines_ = -1;
    QString errorText_;
};

} // namespace platform
