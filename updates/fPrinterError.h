#pragma once
// TfrmPrinterError: the print jobs the server could not deliver, one row per
// job, built from the chunks the message dispatch hands in. The operator
// sends selected jobs to another till's printer, saves them to a text file,
// prints them on the server's printer or deletes them. The rows live only in
// the window; the printer last chosen is kept in the "PrinterError" section.
//
// At most one window; the dispatch opens it, not modal, on the first job it
// cannot print. Main thread only.

#include <cstdint>
#include <QByteArray>
#include <QStringList>

#include "components/fDialog.h"

class QComboBox;
class QPushButton;
class QTreeWidgetItem;

namespace components {
class TdxTreeList;
}

namespace updates {

class TfrmPrinterError : public components::TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmPrinterError(QWidget* owner = nullptr);
    ~TfrmPrinterError() override;
    static TfrmPrinterError* Instance();
    // The open window, or a new one shown (not modal) and brought forward.
    static TfrmPrinterError* Open();

    // Columns of ggPrintErrors.
    enum Column { TillID, DestTillID, PortNum, Data, LastMsg };
    components::TdxTreeList* ggPrintErrors = nullptr;
    QComboBox* cbxOther = nullptr;
    QPushButton* btnUpgrade = nullptr;   // "Send print job"

    // A chunk of a print job for a printer port: the payload as the till
    // sent it (type, destination till, sub-code, port byte, text), n bytes.
    void AddPrintMessage(uint16_t sourceTill, const uint8_t* payload, uint16_t length);
    // A chunk the redirection store sends again: the text from the stored
    // payload (`length` bytes), destination and port from the current one.
    void AddResentPrintMessage(uint16_t sourceTill, const uint8_t* stored, const uint8_t* current, int length);
    // A chunk of print data: the payload from its byte 2, n the payload's
    // whole length.
    void AddPrintData(uint16_t sourceTill, const uint8_t* text, int length);

    // A row's job text so far (NULs as "\00").
    QByteArray RowData(int row) const;
    void RefreshPrinters();
    void SendSelected();
    // Writes the selected rows' texts one after another.
    bool SaveSelected(const QString& path) const;
    // The lines Print draws.
    QStringList PrintLines() const;
    // Prints them on the server's printer of that name (empty: the default).
    void PrintSelected(const QString& printerName = QString()) const;
    void DeleteRows(bool all);

protected:
    void done(int result) override;

private:
    void addChunk(uint16_t source, uint16_t destination, uint8_t port, const uint8_t* text, int count);
    QString saveName_;
};

} // namespace updates
