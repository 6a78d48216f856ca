#pragma once
// The Ethernet side of the running program: the Ethernet port slot, the
// threaded till server and the till interface server (when the settings
// block's Ethernet till switch is on), the ECM server and ECM discovery (when
// "SystemSupportECMs" of "System Settings" is on, as it is by default), and
// the send timer that empties the till interface connections' queues,
// watches the ECM connections and journals the counts of the lines about
// connections that were held back (links/connectionlines.h) every 500 ms.
//
// InstallEthernetLinks is part of the links' install step: it makes the
// message routing the till store's queue and hands the Ethernet queue
// maintenance to the port objects. The opening of ports and servers starts
// this side (links/mainlinks.h); the close of the servers stops it.
//
// Threading: main thread only.

#include <memory>
#include <QObject>

class QTimer;

namespace tillstore {
class TActiveTills;
}

namespace links {

class TBKelvoNet2;
class TEcmDiscovery;
class TTCPIPServer;
class TWEZUZuvuro;
class TWTCPIPServer;

class EthernetServers : public QObject {
    Q_OBJECT
public:
    static constexpr int Timer2Interval = 500;

    EthernetServers();
    ~EthernetServers() override;

    // Makes the Ethernet slot after the serial ports already in the table,
    // the online-till lists when none are installed yet, opens the servers
    // its switches allow and starts the send timer. Calling it again
    // re-opens the servers.
    void Start();
    // Stops the timer and closes every server and connection.
    void Stop();

    TWTCPIPServer* InterfaceServer() const { return wtcpip_.get(); }
    TTCPIPServer* ThreadedServer() const { return tcpip_.get(); }
    TWEZUZuvuro* EcmServer() const { return ecm_.get(); }
    TEcmDiscovery* Discovery() const { return discovery_.get(); }
    QTimer* Timer2() const { return timer2_; }
    // One tick of the send timer.
    void Timer2Timer();

private:
    std::unique_ptr<TWTCPIPServer> wtcpip_;
    std::unique_ptr<TTCPIPServer> tcpip_;
    std::unique_ptr<TWEZUZuvuro> ecm_;
    std::unique_ptr<TEcmDiscovery> discovery_;
    std::unique_ptr<TBKelvoNet2> ethernetSlot_;
    QTimer* timer2_;
};

// The program's Ethernet side (made on first use).
EthernetServers& Ethernet();

void InstallEthernetLinks();

} // namespace links
