#include "framework/app/dynamicdll.h"

#include <cstring>
#include <QFileInfo>
#include <QLocale>

#include "platform/cp1252.h"
#include "platform/libraries.h"

namespace framework {

namespace {

bool alreadyMapped(const QString& dllName) {
    const QString file = platform::libraryFileName(dllName);
    for (const QString& p : platform::loadedLibraryPaths())
        if (QFileInfo(p).fileName() == file) return true;
    return false;
}

// Loads through the program's loader; `mapped` tells whether this call mapped it.
void* load(const QString& dllName, bool& mapped) {
    const bool before = alreadyMapped(dllName);
    void* h = platform::loadLibrary(dllName);
    mapped = h && !before;
    return h;
}

bool release(const QString& dllName, bool mapped) { return mapped ? platform::unloadLibrary(dllName) : true; }

void* lookup(const QString& dllName, void* handle, const char* exportName) {
    if (!handle || !exportName) return nullptr;
    return platform::resolveExport(dllName, exportName);
}

} // namespace

TShortString ToShortString(const QString& text) {
    TShortString s{};
    const QByteArray bytes = platform::toCp1252(text).left(255);
    s[0] = uint8_t(bytes.size());
    std::memcpy(s.data() + 1, bytes.constData(), size_t(bytes.size()));
    return s;
}

QString FromShortString(const TShortString& s) {
    return platform::fromCp1252(QByteArray(reinterpret_cast<const char*>(s.data() + 1), s[0]));
}

// ---- TDynamicDLLManager ------------------------------------------------------

TDynamicDLLManager::TDynamicDLLManager(const QString& fileName) { Loaded = Load(fileName); }

std::unique_ptr<TDynamicDLLManager> TDynamicDLLManager::CreateUnloaded(const QString&) {
    return std::unique_ptr<TDynamicDLLManager>(new TDynamicDLLManager(Unloaded{}));
}

TDynamicDLLManager::~TDynamicDLLManager() { Unload(); }

bool TDynamicDLLManager::Load(const QString& fileName) {
    if (Handle) Unload();
    name_ = fileName;
    Handle = load(fileName, mapped_);
    return Handle != nullptr;
}

void* TDynamicDLLManager::GetProcedureAddress(const char* exportName) const {
    return lookup(name_, Handle, exportName);
}

void TDynamicDLLManager::Unload() {
    if (!Handle) return;
    release(name_, mapped_);
    Handle = nullptr;
    mapped_ = false;
}

// ---- TDLLMethod ----------------------------------------------------------------

TDLLMethod::TDLLMethod(TDLL* dll, uint8_t kind, const QString& name, QStringList defaults)
    : DLL(dll), Kind(kind), MethodName(name), Params(std::move(defaults)) {}

int32_t TDLLMethod::ParamAsInteger(int n) const {
    if (!ParamExists(n)) return 0;
    bool ok = false;
    const int32_t v = Params[n - 1].trimmed().toInt(&ok);
    return ok ? v : 0;
}

intptr_t TDLLMethod::ParamAsHWND(int n) const {
    if (!ParamExists(n)) return 0;
    bool ok = false;
    const qlonglong v = Params[n - 1].trimmed().toLongLong(&ok);
    return ok ? intptr_t(v) : 0;
}

double TDLLMethod::ParamAsReal(int n) const {
    if (!ParamExists(n)) return 0.0;
    bool ok = false;
    const double v = QLocale::system().toDouble(Params[n - 1].trimmed(), &ok);
    return ok ? v : 0.0;
}

TShortString TDLLMethod::ParamAsShortString(int n) const {
    return ParamExists(n) ? ToShortString(Params[n - 1]) : TShortString{};
}

QByteArray TDLLMethod::ParamAsPChar(int n) const {
    return ParamExists(n) ? platform::toCp1252(Params[n - 1]) : QByteArray("");
}

QString TDLLMethod::PCharResultText() const {
    return PCharResult ? platform::fromCp1252(QByteArray(PCharResult)) : QString();
}

void* TDLLMethod::resolve() {
    if (!DLL) {
        ErrorText = QStringLiteral("There is no DLL assigned to this method.");
        return nullptr;
    }
    if (!DLL->ValidHandle()) {
        ErrorText = QStringLiteral("The DLL for this method could not be loaded.");
        return nullptr;
    }
    void* address = DLL->GetProcedureAddress(MethodName.toLatin1().constData());
    if (!address) ErrorText = QStringLiteral("Could not locate method : ") + MethodName;
    return address;
}

bool TDLLMethod::Invoke() {
    ErrorText.clear();
    if (Kind == mkNone) return true;
    PCharResult = nullptr;
    IntegerResult = 0;
    void* a = resolve();
    if (!a) return false;
    try {
        switch (Kind) {
        case mkProcedure: reinterpret_cast<void (*)()>(a)(); break;
        case mkProcedure_Integer: reinterpret_cast<void (*)(int32_t)>(a)(ParamAsInteger(1)); break;
        case mkProcedure_IntegerShortString: {
            TShortString s = ParamAsShortString(2);
            reinterpret_cast<void (*)(int32_t, uint8_t*)>(a)(ParamAsInteger(1), s.data());
            if (ParamExists(2)) Params[1] = FromShortString(s);
            break;
        }
        case mkProcedure_IntegerReal:
            reinterpret_cast<void (*)(int32_t, double)>(a)(ParamAsInteger(1), ParamAsReal(2));
            break;
        case mkProcedure_IntegerPChar: {
            const QByteArray text = ParamAsPChar(2);
            reinterpret_cast<void (*)(int32_t, const char*)>(a)(ParamAsInteger(1), text.constData());
            break;
        }
        case mkProcedure_IntegerIntegerReal:
            reinterpret_cast<void (*)(int32_t, int32_t, double)>(a)(ParamAsInteger(1), ParamAsInteger(2),
                                                                     ParamAsReal(3));
            break;
        case mkProcedure_IntegerIntegerRealRealShortString: {
            TShortString s = ParamAsShortString(5);
            reinterpret_cast<void (*)(int32_t, int32_t, double, double, uint8_t*)>(a)(
                ParamAsInteger(1), ParamAsInteger(2), ParamAsReal(3), ParamAsReal(4), s.data());
            if (ParamExists(5)) Params[4] = FromShortString(s);
            break;
        }
        case mkProcedure_HWND: reinterpret_cast<void (*)(intptr_t)>(a)(ParamAsHWND(1)); break;
        case mkFunction_None_PChar: PCharResult = reinterpret_cast<const char* (*)()>(a)(); break;
        case mkFunction_PChar_Integer: {
            const QByteArray text = ParamAsPChar(1);
            IntegerResult = reinterpret_cast<int32_t (*)(const char*)>(a)(text.constData());
            break;
        }
        default: break;
        }
    } catch (...) {
        ErrorText = QStringLiteral("Error invoking method : ") + MethodName;
        PCharResult = nullptr;
        IntegerResult = 0;
    }
    return ErrorText.isEmpty();
}

QString TDLLMethod::DisplayString() const {
    QString out = (DLL ? DLL->FileName : QString()) + QStringLiteral(" . ") + MethodName;
    QStringList shown;
    for (int i = 1; i <= Params.size(); ++i) shown << FromShortString(ParamAsShortString(i));
    if (!shown.join(QString()).isEmpty()) out += QStringLiteral(" ( ") + shown.join(QStringLiteral(" , ")) + QStringLiteral(" ) ");
    return out;
}

// ---- TDLL ----------------------------------------------------------------------

TDLL::~TDLL() {
    Unload();
    Methods.clear();
}

bool TDLL::Load() {
    if (!Handle) Handle = load(FileName, mapped_);
    return Handle != nullptr;
}

bool TDLL::Unload() {
    if (!Handle) return false;
    const bool ok = release(FileName, mapped_);
    Handle = nullptr;
    mapped_ = false;
    return ok;
}

void* TDLL::GetProcedureAddress(const char* exportName) const { return lookup(FileName, Handle, exportName); }

TDLLMethod* TDLL::add(uint8_t kind, const QString& name, QStringList defaults) {
    Methods.push_back(std::make_unique<TDLLMethod>(this, kind, name, std::move(defaults)));
    return Methods.back().get();
}

TDLLMethod* TDLL::AddMethodProcedure(const QString& n) { return add(mkProcedure, n, {}); }
TDLLMethod* TDLL::AddMethodProcedure_Integer(const QString& n) { return add(mkProcedure_Integer, n, {"0"}); }
TDLLMethod* TDLL::AddMethodProcedure_IntegerShortString(const QString& n) {
    return add(mkProcedure_IntegerShortString, n, {"0", "0"});
}
TDLLMethod* TDLL::AddMethodProcedure_IntegerReal(const QString& n) {
    return add(mkProcedure_IntegerReal, n, {"0", "0.0"});
}
TDLLMethod* TDLL::AddMethodProcedure_IntegerPChar(const QString& n) {
    return add(mkProcedure_IntegerPChar, n, {"0", "0"});
}
TDLLMethod* TDLL::AddMethodProcedure_IntegerIntegerReal(const QString& n) {
    return add(mkProcedure_IntegerIntegerReal, n, {"0", "0", "0.0"});
}
TDLLMethod* TDLL::AddMethodProcedure_IntegerIntegerRealRealShortString(const QString& n) {
    return add(mkProcedure_IntegerIntegerRealRealShortString, n, {"0", "0", "0.0", "0.0", "0.0"});
}
TDLLMethod* TDLL::AddMethodProcedure_HWND(const QString& n) { return add(mkProcedure_HWND, n, {"0"}); }
TDLLMethod* TDLL::AddMethodFunction_None_PChar(const QString& n) { return add(mkFunction_None_PChar, n, {}); }
TDLLMethod* TDLL::AddMethodFunction_PChar_Integer(const QString& n) {
    return add(mkFunction_PChar_Integer, n, {""});
}

TDLLMethod* TDLL::MethodByName(const QString& name) const {
    for (const auto& m : Methods)
        if (m->MethodName == name) return m.get();
    return nullptr;
}

TDLL* TDLLs::AddDLL(const QString& fileName) {
    DLLs.push_back(std::make_unique<TDLL>(fileName));
    return DLLs.back().get();
}

TDLL* TDLLs::DLLByName(const QString& fileName) const {
    for (const auto& d : DLLs)
        if (d->FileName == fileName) return d.get();
    return nullptr;
}

} // namespace framework
