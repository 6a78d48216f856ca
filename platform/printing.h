#pragma once
// The server's printers. A printer is chosen by name: a printer of the
// system's print service (CUPS) of exactly that name, or the PDF printer,
// which writes each document as a file of its own into the "Prints" folder of
// the program folder (for servers without a print service, and for tests). A
// name that matches neither leaves the current printer: the print service's
// default printer, or the PDF printer when the service has none.
//
// Threads: a ServerPrinter may be made, painted on and finished on any one
// thread (Qt paints on printers outside the GUI thread); asking the print
// service can take a while, so the main thread leaves that to a worker.
// Nothing here is shared between printers.

#include <memory>
#include <QString>
#include <QStringList>

class QPrinter;

namespace platform {

// The PDF printer's name among the server's printers.
extern const QString PdfPrinterName;

// The print service's printers, then the PDF printer.
QStringList serverPrinterNames();

class ServerPrinter {
public:
    // The printer of that name (see above), ready for one document.
    explicit ServerPrinter(const QString& printerName);
    ~ServerPrinter();
    ServerPrinter(const ServerPrinter&) = delete;
    ServerPrinter& operator=(const ServerPrinter&) = delete;

    // Paint the document on this (QPainter::begin .. end).
    QPrinter& printer() { return *printer_; }
    // The name of the printer chosen.
    const QString& printerName() const { return name_; }
    bool isPdf() const { return pdf_; }

    // After the painter has ended the document: a PDF document is moved into
    // place (owner-only), under its final name; a half-written one never
    // is. False, with the reason, when the document did not come out.
    bool finish(bool painted, QString* error);
    // The PDF document's file once finished (empty for a system printer).
    const QString& pdfFile() const { return pdfFile_; }

private:
    std::unique_ptr<QPrinter> printer_;
    QString name_;
    bool pdf_ = false;
    QString partFile_, pdfFile_;
};

// The folder the PDF printer writes into.
QString pdfPrintFolder();

} // namespace platform
