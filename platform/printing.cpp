/*
 * Chooses between a system printer and PDF output when a ServerPrinter is made, and sees a PDF
 * document through to its final name. The caller paints into a ".part" file and then calls
 * finish(), which renames it; whatever finish() has not taken over is deleted by the destructor.
 */
#include "platform/printing.h"

#include <atomic>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/programfolder.h"

namespace platform {

const QString PdfPrinterName = QStringLiteral("Corvix PDF");

namespace {
// Device units of the PDF printer, those of a usual office printer.
constexpr int PdfResolution = 600;

std::atomic<uint32_t> pdfSerial{0};

QString nextPdfName() {
    const QString stamp = clock().now().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // The serial keeps names made in the same millisecond apart, also across threads, as in
    // "20240305-140709-042-0001.pdf".
    return QStringLiteral("%1-%2.pdf").arg(stamp).arg(++pdfSerial, 4, 10, QLatin1Char('0'));
}
} // namespace

QString pdfPrintFolder() { return programPath(QStringLiteral("Prints/")); }

QStringList serverPrinterNames() {
    QStringList names = QPrinterInfo::availablePrinterNames();
    names.append(PdfPrinterName);
    return names;
}

ServerPrinter::ServerPrinter(const QString& printerName) {
    const QStringList system = QPrinterInfo::availablePrinterNames();
    QString chosen;
    // Asking for the PDF printer leaves `chosen` empty, so the PDF branch wins even over a system
    // printer of the same name.
    if (printerName != PdfPrinterName && system.contains(printerName))
        chosen = printerName;
    else if (printerName != PdfPrinterName)
        chosen = QPrinterInfo::defaultPrinterName();
    // Checked again because the default printer's name may be empty or not in the list; both fall
    // through to PDF.
    if (!chosen.isEmpty() && system.contains(chosen)) {
        printer_ = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(chosen), QPrinter::HighResolution);
        name_ = chosen;
        return;
    }
    pdf_ = true;
    name_ = PdfPrinterName;
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setResolution(PdfResolution);
    const QString folder = pdfPrintFolder();
    makeOwnerFolder(folder);
    pdfFile_.clear();
    partFile_ = folder + nextPdfName() + QStringLiteral(".part");
    printer_->setOutputFileName(partFile_);
}

ServerPrinter::~ServerPrinter() {
    if (pdf_ && !partFile_.isEmpty()) files().remove(partFile_);
}

bool ServerPrinter::finish(bool painted, QString* error) {
    // partFile_ stays set here, so the destructor still removes the unfinished file.
    if (!painted) {
        if (error) *error = QStringLiteral("the printer could not start the document");
        return false;
    }
    if (!pdf_) return true;
    const QString part = partFile_;
    // From here the destructor no longer touches the file; the failure branch below removes it
    // itself.
    partFile_.clear();
    QString target = part;
    target.chop(5);   // ".part"
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
    if (!files().exists(part) || !files().rename(part, target)) {
        files().remove(part);
        if (error) *error = QStringLiteral("the document could not be written to ") + target;
        return false;
    }
    pdfFile_ = target;
    return true;
}

} // namespace platform
