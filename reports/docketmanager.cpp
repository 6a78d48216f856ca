#include "reports/docketmanager.h"

#include <cstring>
#include <stdexcept>
#include <QGuiApplication>

#include "framework/app/appmgr.h"
#include "framework/app/logdirector.h"
#include "platform/cp1252.h"
#include "platform/libraries.h"
#include "platform/mainthread.h"

namespace reports {

namespace {

QString I(int32_t v) { return QString::number(v); }
QString B(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
QString R(double v) { return DocketReal(v); }
QString join(const QStringList& parts) { return parts.join(QLatin1Char(',')); }
QString joinSpaced(const QStringList& parts) { return parts.join(QStringLiteral(", ")); }

// The hourglass around each module call; the cursor belongs to the main
// thread, whichever thread calls the module.
void hourglass(bool on) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    platform::postToMain([on] {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

} // namespace

void SetFixedText(uint8_t* field, int width, const QString& text) {
    std::memset(field, 0, size_t(width));
    const QByteArray b = platform::toCp1252(text);
    std::memcpy(field, b.constData(), size_t(std::min<qsizetype>(b.size(), width)));
}

QString FixedText(const uint8_t* field, int width) {
    int n = 0;
    while (n < width && field[n]) ++n;
    return platform::fromCp1252(reinterpret_cast<const char*>(field), n);
}

QString OutputTypeAsString(int32_t outputType) {
    switch (outputType) {
    case otPrint: return QStringLiteral("Print");
    case otPreview: return QStringLiteral("Preview");
    case otEmail: return QStringLiteral("Email");
    default: return QString();
    }
}

TOutputType PreviewBooleanAsOutputType(bool preview) { return preview ? otPreview : otPrint; }
bool OutputTypeAsPreviewBoolean(int32_t outputType) { return outputType == otPreview; }

QString DocketReal(double value) {
    // Fixed down to 0.00001, one decade lower than the general format goes.
    const double magnitude = value < 0 ? -value : value;
    if (magnitude >= 0.00001 && magnitude < 0.0001) {
        QString f = QString::number(value, 'f', 19);
        while (f.endsWith(QLatin1Char('0'))) f.chop(1);
        return f;
    }
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e < 0) return s;
    return s.left(e) + QLatin1Char('E') + QString::number(s.mid(e + 1).toInt());
}

TDocketManager::~TDocketManager() { FinitDLL(); }

bool TDocketManager::InitDLL() {
    if (!tried_) {
        tried_ = true;
        hourglass(true);
        const QString lib = QLatin1String(DocketLibrary);
        EmailObject = platform::resolveFunction<EmailObjectFn>(lib, "EmailObject");
        PreviewObject = platform::resolveFunction<DocketObjectFn>(lib, "PreviewObject");
        PrintObject = platform::resolveFunction<DocketObjectFn>(lib, "PrintObject");
        AutoEmailObject = platform::resolveFunction<AutoEmailObjectFn>(lib, "AutoEmailObject");
        hourglass(false);
    }
    return AutoEmailObject && EmailObject && PrintObject && PreviewObject;
}

void TDocketManager::FinitDLL() {
    // The library stays with the platform's loader until exit.
    AutoEmailObject = nullptr;
    EmailObject = nullptr;
    PrintObject = nullptr;
    PreviewObject = nullptr;
}

bool TDocketManager::InitCall() {
    const bool bound = InitDLL();
    UnsetParams();
    return bound;
}

void TDocketManager::FinitCall() { UnsetParams(); }

void TDocketManager::SetParams(int32_t docketType, const QString& text) {
    platform::ByteView(params_.bytes, TIODocketParameters::Size).setI32(TIODocketParameters::DocketType, docketType);
    SetFixedText(params_.bytes + TIODocketParameters::ParamText, TIODocketParameters::ParamTextWidth, text);
}

void TDocketManager::UnsetParams() { params_ = TIODocketParameters{}; }

void TDocketManager::CallPrint(TOutputType output, const QString& email) {
    if (framework::TLogDirector* log = framework::ProgramLog())
        log->Write(QStringLiteral("TDocketManager"),
                   QStringLiteral("CallPrint : output=%1 type=%2  params=%3")
                       .arg(OutputTypeAsString(output))
                       .arg(platform::ByteView(params_.bytes, TIODocketParameters::Size).i32(TIODocketParameters::DocketType))
                       .arg(FixedText(params_.bytes + TIODocketParameters::ParamText,
                                      TIODocketParameters::ParamTextWidth)));
    hourglass(true);
    char buffer[256] = {};
    SetFixedText(reinterpret_cast<uint8_t*>(buffer), 256, email);
    try {
        switch (output) {
        case otPrint: PrintObject(OwnerHandle, params_); break;
        case otPreview: PreviewObject(OwnerHandle, params_); break;
        case otEmail: EmailObject(OwnerHandle, buffer, params_); break;
        }
    } catch (...) {
        hourglass(false);
        switch (output) {
        case otPrint: throw std::runtime_error("Error calling print function : PrintObject");
        case otPreview: throw std::runtime_error("Error calling preview function : PreviewObject");
        default: throw std::runtime_error("Error calling email function : EmailObject");
        }
    }
    hourglass(false);
}

void TDocketManager::CallAutoEmail(int32_t event, const TIOEmailReport& report) {
    hourglass(true);
    try {
        AutoEmailObject(OwnerHandle, event, report);
    } catch (...) {
        hourglass(false);
        throw std::runtime_error("Error calling function : AutoEmailObject");
    }
    hourglass(false);
}

int32_t TDocketManager::EmailReport(int32_t event, const TIOEmailReport& report) {
    std::lock_guard lk(mu_);
    try {
        if (!InitCall()) return 1;
        CallAutoEmail(event, report);
        FinitCall();
        return 0;
    } catch (...) {
        return 2;
    }
}

int32_t TDocketManager::print(TOutputType output, int32_t docketType, const QString& text, const QString& email) {
    std::lock_guard lk(mu_);
    if (!InitCall()) return 1;
    try {
        SetParams(docketType, text);
        CallPrint(output, email);
        FinitCall();
        return 0;
    } catch (...) {
        return 2;
    }
}

#define PV PreviewBooleanAsOutputType(preview)

int32_t TDocketManager::PrintOrder(bool preview, const QString& a2) { return print(PV, 1, a2); }
int32_t TDocketManager::PrintDelivery(bool preview, const QString& a2) { return print(PV, 2, a2); }
int32_t TDocketManager::PrintTransfer(bool preview, const QString& a2, int32_t a3, int32_t a4, int32_t a5) {
    return print(PV, 3, join({a2, I(a3), I(a4), I(a5)}));
}
int32_t TDocketManager::PrintMultiTransfer(bool preview, const QString& a2, int32_t a3, int32_t a4, int32_t a5) {
    return print(PV, 3, join({a2, I(a3), I(a4), I(a5)}));
}
int32_t TDocketManager::PrintStandOpen(bool preview, int32_t a2, int32_t a3, int32_t a4, bool a5, bool a6, bool a7,
                                       bool a8, int32_t a9) {
    return print(PV, 4, join({I(a3), I(a2), I(a4), B(a5), B(a6), I(a9), B(a7), B(a8)}));
}
int32_t TDocketManager::PrintStandClose(bool preview, int32_t a2, int32_t a3, int32_t a4, bool a5, bool a6, bool a7,
                                        bool a8, int32_t a9) {
    return print(PV, 5, join({I(a3), I(a2), I(a4), B(a5), B(a6), I(a9), B(a7), B(a8)}));
}
int32_t TDocketManager::PrintStocktakeSheet(bool preview, int32_t a2, int32_t a3, int32_t a4, bool a5) {
    return print(PV, 19, join({I(a2), I(a3), I(a4), B(a5)}));
}
int32_t TDocketManager::PrintStocktakeVariance(bool preview, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                                               int32_t a6, bool a7) {
    return print(PV, 20, join({I(a2), I(a3), I(a4), I(a5), I(a6), B(a7)}));
}
int32_t TDocketManager::PrintStocktakeInventory(bool preview, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
    return print(PV, 25, join({I(a2), I(a3), I(a4), I(a5)}));
}
int32_t TDocketManager::PrintSupplierStock(bool preview, int32_t a2) { return print(PV, 33, I(a2)); }
int32_t TDocketManager::PrintKitchenProduction(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6,
                                               int32_t a7, int32_t a8, int32_t a9, int32_t a10) {
    return print(PV, 1000, join({I(a2), I(a3), R(a4), R(a5), I(a6), I(a7), I(a8), I(a9), I(a10)}));
}
int32_t TDocketManager::PrintSuiteOrder(TOutputType output, const QString& email, const QString& a3, int32_t a4) {
    return print(output, 1001, join({a3, I(a4)}), email);
}
int32_t TDocketManager::PrintKitchenLabels(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6,
                                           int32_t a7, int32_t a8) {
    return print(PV, 1002, join({I(a2), I(a3), R(a4), R(a5), I(a6), I(a7), I(a8)}));
}
int32_t TDocketManager::PrintCaptainAssignments(bool preview, int32_t a2) { return print(PV, 1003, I(a2)); }
int32_t TDocketManager::PrintCustomerSummary(bool, int32_t, int32_t) { return 0; }
int32_t TDocketManager::PrintCustomerSummaryNew(bool preview, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                                                int32_t a6, int32_t a7) {
    return print(PV, 1004, joinSpaced({I(a2), I(a3), I(a4), I(a5), I(a6), I(a7)}));
}
int32_t TDocketManager::PrintSuiteRestock(bool preview) { return print(PV, 1005, QString()); }
int32_t TDocketManager::PrintSuitePayment(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6) {
    return print(PV, 1006, join({I(a2), I(a3), R(a4), R(a5), I(a6)}));
}
int32_t TDocketManager::PrintStatement(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6) {
    return print(PV, 1007, join({I(a2), I(a3), R(a4), R(a5), I(a6)}));
}
int32_t TDocketManager::PrintStatementSummary(bool preview, int32_t a2, int32_t a3) {
    return print(PV, 1008, joinSpaced({I(a2), I(a3)}));
}
int32_t TDocketManager::PrintServiceCharge(bool preview, int32_t a2, int32_t a3, double a4, double a5) {
    return print(PV, 1009, join({I(a2), I(a3), R(a4), R(a5)}));
}
int32_t TDocketManager::PrintProductSales(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6,
                                          int32_t a7, int32_t a8, int32_t a9) {
    return print(PV, 1010,
                 join({I(a2), I(a3), R(a4), R(a5), I(a6)}) + QStringLiteral(", ") + joinSpaced({I(a7), I(a8), I(a9)}));
}
int32_t TDocketManager::PrintSuite(bool preview, int32_t a2, int32_t a3) {
    return print(PV, 1011, joinSpaced({I(a2), I(a3)}));
}
int32_t TDocketManager::PrintSuiteEventDayOrder(bool preview, const QString& a2, int32_t a3, const QString& a4) {
    return print(PV, 1012, join({a2, I(a3), a4}));
}
int32_t TDocketManager::PrintInvoice(bool preview, int32_t a2, bool a3) { return print(PV, 1014, join({I(a2), B(a3)})); }
int32_t TDocketManager::PrintCustomerSummaryByEvent(bool preview, int32_t a2, int32_t a3, int32_t a4) {
    return print(PV, 1015, join({I(a2), I(a3), I(a4)}));
}
int32_t TDocketManager::PrintSuiteOrderSummary(bool preview, int32_t a2, int32_t a3, double a4, double a5,
                                               int32_t a6) {
    return print(PV, 1016, join({I(a2), I(a3), R(a4), R(a5), I(a6)}));
}
int32_t TDocketManager::PrintOrderItemsByGC(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6) {
    return print(PV, 1017, join({I(a2), I(a3), R(a4), R(a5), I(a6)}));
}
int32_t TDocketManager::PrintTotalOrderSales(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6,
                                             int32_t a7) {
    return print(PV, 1018, join({I(a2), I(a3), R(a4), R(a5), I(a6), I(a7)}));
}
int32_t TDocketManager::PrintSuiteEventDayOrderNEW(bool preview, const QString& a2, bool a3, const QString& a4) {
    return print(PV, 1019, join({a2, B(a3), a4}));
}
int32_t TDocketManager::PrintSuiteItemCountSheet(bool preview, int32_t a2) { return print(PV, 1020, I(a2)); }
int32_t TDocketManager::PrintCommissionReport(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6,
                                              int32_t a7) {
    return print(PV, 1021, join({I(a2), I(a3), R(a4), R(a5)}) + QStringLiteral(", ") + joinSpaced({I(a6), I(a7)}));
}
int32_t TDocketManager::PrintClerkTips(bool preview, int32_t a2, int32_t a3, double a4, double a5) {
    return print(PV, 1023, join({I(a2), I(a3), R(a4), R(a5)}));
}
int32_t TDocketManager::PrintProjectedCreditCardExpiry(bool preview, int32_t a2) { return print(PV, 1024, I(a2)); }
int32_t TDocketManager::PrintCustomerList(bool preview, int32_t a2) { return print(PV, 1025, I(a2)); }
int32_t TDocketManager::PrintServiceChargeByClerk(bool preview, int32_t a2, int32_t a3, double a4, double a5,
                                                  int32_t a6) {
    return print(PV, 1026, join({I(a2), I(a3), R(a4), R(a5), I(a6)}));
}
int32_t TDocketManager::PrintInvoiceBatch(bool preview, int32_t a2, int32_t a3, double a4, double a5, int32_t a6,
                                          int32_t a7, int32_t a8, int32_t a9, int32_t a10) {
    return print(PV, 1027, join({I(a2), I(a3), R(a4), R(a5), I(a6), I(a7), I(a8), I(a9), I(a10)}));
}
int32_t TDocketManager::PrintCustomerEscrow(bool preview, double a2, double a3, int32_t a4) {
    return print(PV, 1028, join({R(a2), R(a3)}) + QStringLiteral(", ") + I(a4));
}

#undef PV

TDocketManager& DocketManager() {
    static TDocketManager manager;
    return manager;
}

} // namespace reports
