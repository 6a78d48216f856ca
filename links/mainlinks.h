#pragma once
// The main window's link code: the start of communications, the port slots
// filled from the port records of the settings block and the servers opened
// as their switches allow, the handlers of the port objects' events, the
// status-bar panels of the ports, the online tills and the sales figures,
// and the close of ports and servers at exit.
//
// Start and close, in the order the program relies on:
//   StartCommunications: the sale and traffic statistics, the two online-
//     till lists, the link settings of the machine settings store, the
//     processing thread, the messaging modules, the data-access module's
//     output procedures (SQL mode), then OpenPortsAndServers.
//   exit (the main window's destruction): CloseServers, then the processing
//     thread ends, then ClosePorts.
// OpenPortsAndServers may run any number of times (the communications setup
// runs it again after a change): each run first closes what the last one
// made.
//
// Threading: main thread only. Link threads reach TillDeviceUp,
// TillDeviceDown and RefreshPortStatus (links/tillevents.h) through the main
// thread.

#include <cstdint>
#include <QByteArray>
#include <QString>

#include "platform/hooks.h"

class QLabel;
class QWidget;

namespace links {

class TBKelvoNet2;
class TKelvoNet2;

// The link settings read when communications start ("System Settings" of
// the machine settings store).
struct LinkSettings {
    int32_t ecmCount = 10;        // "SystemECMCount"
    bool allowNewEcms = true;     // "SystemAllowNewECMs"
    bool supportEcms = true;      // "SystemSupportECMs": ECM server and discovery listen
    int32_t statusbarResetTime = 0;  // "SystemStatusbarResetTime"
};
const LinkSettings& CommunicationSettings();
// The communications setup's OK: the three ECM values in force from now
// on (the ECM server takes them when the servers open next).
void SetEcmLinkSettings(int32_t ecmCount, bool allowNewEcms, bool supportEcms);
// Reads them as the start of communications does (also into the main
// window's reset fields and the sale statistics when a reset time is set).
void ReadLinkSettings();

// Steps of the start that layers above the links carry out; the program
// entry fills them.
struct StartSteps {
    // Creates and starts the message-processing thread.
    platform::Hook<void()> startProcessingThread{"links.startProcessingThread"};
};
StartSteps& CommunicationStartSteps();

// Runs once per program run; always true.
bool StartCommunications();
void OpenPortsAndServers();
// Exit: the four servers and every connection.
void CloseServers();
// Exit: every port object loses its handlers, is closed and freed; the
// statistics and the online-till lists' owner go after.
void ClosePorts();

// Status-bar panels (nothing while the main window has no status bar).
void ShowPortStatus(int slot);
void ShowTillsOnline();
void UpdateSaleStatsPanels();
// The sale posting's statistics step: one posted sale of `amountCents`
// counted in the sales figures, then the sales panels. Main thread.
void CountPostedSale(int64_t amountCents);
// The status bar's FTP picture (null without the FTP exchange switch).
QLabel* FtpPicture();

// Port event handlers, bound to every serial and modem port object.
void PortOnline(TKelvoNet2* sender);
void PortOffline(TKelvoNet2* sender);
void PortICMplus(TKelvoNet2* sender);
void PortDeviceUp(TKelvoNet2* sender, uint16_t deviceId);
void PortDeviceDown(TKelvoNet2* sender, uint16_t deviceId);
void PortMessage(TKelvoNet2* sender, const QByteArray& rawFrame);
void PortSendFail(TKelvoNet2* sender, uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceId,
                  int32_t reason);
void PortSendOK(TKelvoNet2* sender, uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceId,
                uint32_t lowLag, uint32_t highLag);
void PortMsgCountRefresh(TKelvoNet2* sender);

// The data-access module's output procedures (SQL mode). Lines come as
// Windows-1252 texts.
extern "C" {
void HostOutputProcedure(const char* const* lines, int32_t count);
void HostSaleOutputProcedure(const char* const* lines, int32_t count, double amount);
// The module's card expense check of a tag's automatic top-up: asks
// CreditCardExpenseCheck, and answers not passed with no text while it is
// empty. Runs on the thread that posts the sale.
uint8_t HostCreditCardExpenseProcedure(double amount, const char* card, const char* card2, char* message);
}
// The card expense check behind HostCreditCardExpenseProcedure (amount, the
// tag's two card texts; passed out), answering the receipt text. Filled by
// the card setup's installer before communications start; called on the
// posting thread, so what fills it touches no window.
using CreditCardExpenseFn = QString(double amount, const QString& card, const QString& card2, bool& passed);
platform::Hook<CreditCardExpenseFn>& CreditCardExpenseCheck();
// Binds "SetReceiptDetailed" on the first call only and passes the byte.
void CallSetReceiptDetailed(uint8_t detailed);
void CallInitializeKelvoSQLExchange();

// The program's install step for all of the above.
void InstallMainLinks();

} // namespace links
