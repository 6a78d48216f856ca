#pragma once
// Receipts of sales on request. A client queues sale datapackets (the
// sale packet the data-access library reads), sale objects
// (sales::loyalty::KLSSale, the loyalty sale record) and, in the program, a till's request for the
// receipt of one of its sales (function 0x4D79 with the sale number). The
// one receipt worker of the program (SQL mode) builds the receipt lines and
// hands them with the sale's value to the registered sale procedure on the
// main thread; for a till's request it sends the receipt to that till's
// printer 1 (TillUpdateSendReceipt), and for a datapacket that asks for it
// (<PRINTRECEIPT/>) to every printer of the sale's till, between its
// location's header and trailer texts. A datapacket is read by the
// library (XMLSaleReceiptParts); with no sale procedure registered it is
// read and dropped.
//
// Amounts are counted in cents (half a cent away from zero), so the value
// and the change carry no drift of their doubles.
//
// Threads: Add*, counts and the registration from any thread, each queue
// under its own lock; the worker reads the back office on its own
// connection ("SALERECEIPT_THREAD_DB") and calls the sale procedure on the
// main thread, waiting for it. An exception while one sale is built drops
// that sale (with a journal line) and the loop goes on.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <QStringList>

#include "sales/loyaltyservice.h"

namespace backoffice {

inline const QString SaleReceiptContext = QStringLiteral("SALERECEIPT_THREAD_DB");

// The receipt's lines: items, transactions and one-line summaries, each
// at the till printer's width.
class TSaleReceipt {
public:
    static constexpr int Width = 40;
    void Clear() { Lines.clear(); }
    void AddItem(uint32_t id, const QString& description, double quantity, int64_t unitCents, int64_t totalCents,
                 const QString& stringData);
    void AddTransaction(const QString& text, int64_t cents);
    void AddSummary(uint32_t saleId, uint32_t table, const QString& till, const QString& clerk, const QDateTime& time,
                    int64_t cents);
    void AddLine(const QString& text) { Lines << text; }
    QStringList Lines;
};

// The descriptions a receipt names, read on the receipt worker's connection
// (tests give their own).
struct ReceiptNames {
    std::function<QString(uint32_t plu)> stock;
    std::function<QString(uint32_t media)> media;
    std::function<QString(uint32_t clerk)> clerk;
    std::function<QString(uint32_t till)> till;
    std::function<QString(uint32_t tag)> tag;
    std::function<QString(int option)> option;
};
ReceiptNames BackOfficeReceiptNames();

// The receipt of a sale object; total receives the sale's value in cents.
QStringList BuildDetailedReceipt(const sales::loyalty::KLSSale& sale, const ReceiptNames& names, int64_t& total);
QStringList BuildSummaryReceipt(const sales::loyalty::KLSSale& sale, const ReceiptNames& names, int64_t& total);

class TSaleReceiptThread {
public:
    using SaleProc = std::function<void(const QStringList& lines, double value)>;
    TSaleReceiptThread();
    ~TSaleReceiptThread();

    void InitializeSaleProc(SaleProc proc);
    bool Detailed = false;
    // Starts the worker; false when it could not.
    bool Run();
    void SetTerminating();
    // Joins the worker (shutdown); true when it ended within the limit.
    bool Wait(int milliseconds);

    // Sale datapackets, first in first out; an empty text is no sale.
    void AddXML(const QString& text);
    int StringCount() const;
    QString NextXML();
    void AddKelvoSale(std::unique_ptr<sales::loyalty::KLSSale> sale);
    // The till's request for the receipt of its sale of that number: the
    // till's latest captured sale of that number, sent to its printer 1.
    void AddReceiptRequest(uint16_t tillId, int32_t saleNumber);
    int ObjectCount() const;
    int RequestCount() const;
    bool Busy() const { return busy_.load(); }

    // One datapacket, one object sale, one request (the worker's steps, and
    // tests). ProcessXML throws when the library cannot read the packet.
    void ProcessXML(const QString& text);
    void ProcessObject(const sales::loyalty::KLSSale& sale, const ReceiptNames& names);
    // False when the till has no captured sale of that number.
    bool ProcessRequest(uint16_t tillId, int32_t saleNumber);

private:
    void execute();
    struct Impl;
    std::unique_ptr<Impl> d_;
    std::atomic<bool> busy_{false};
};

// The program's receipt worker (SQL mode), or null before it starts.
TSaleReceiptThread* ProgramSaleReceiptThread();
void SetProgramSaleReceiptThread(TSaleReceiptThread* thread);

} // namespace backoffice
