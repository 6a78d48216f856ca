#pragma once
// Libraries named "Name.dll" as described objects: TDynamicDLLManager holds
// one library; TDLLs / TDLL / TDLLMethod describe a library's exports as
// typed method objects whose parameters are texts. Every library comes
// through the program's one loader (platform/libraries.h), so a library two
// users name is mapped once and shares its handle.
//
// Releasing: a holder releases a library only when its own load mapped it;
// a library that was already mapped for someone else is merely forgotten by
// the holder, so nobody else's resolved addresses go stale.
//
// The ten method kinds (arguments in order; C calling convention here):
//   1 none                                   6 int, int, double
//   2 int                                    7 int, int, double, double, short string
//   3 int, short string                      8 window handle (pointer-sized)
//   4 int, double                            9 () -> text pointer  (PCharResult)
//   5 int, zero-terminated text              10 (zero-terminated text) -> int (IntegerResult)
// A short string is a 256-byte buffer: byte 0 the length (0..255), then the
// single-byte characters. The export gets a copy made for the call; what the
// library leaves in it is read back into the parameter, never past its
// length byte.
//
// Main thread (or one thread at a time per object).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include <QString>
#include <QStringList>

namespace framework {

using TShortString = std::array<uint8_t, 256>;
// The first 255 characters of a text in the single-byte code page.
TShortString ToShortString(const QString& text);
// The characters the length byte covers.
QString FromShortString(const TShortString& s);

class TDynamicDLLManager {
public:
    explicit TDynamicDLLManager(const QString& fileName);
    static std::unique_ptr<TDynamicDLLManager> CreateUnloaded(const QString& fileName);
    ~TDynamicDLLManager();
    TDynamicDLLManager(const TDynamicDLLManager&) = delete;
    TDynamicDLLManager& operator=(const TDynamicDLLManager&) = delete;

    void* Handle = nullptr;
    bool Loaded = false;

    bool Load(const QString& fileName);
    void* GetProcedureAddress(const char* exportName) const;
    void Unload();
    bool ValidHandle() const { return Handle != nullptr; }

private:
    struct Unloaded {};
    explicit TDynamicDLLManager(Unloaded) {}
    QString name_;
    bool mapped_ = false;  // this holder's load mapped the library
};

class TDLL;

enum TDLLMethodKind : uint8_t {
    mkNone = 0,
    mkProcedure = 1,
    mkProcedure_Integer = 2,
    mkProcedure_IntegerShortString = 3,
    mkProcedure_IntegerReal = 4,
    mkProcedure_IntegerPChar = 5,
    mkProcedure_IntegerIntegerReal = 6,
    mkProcedure_IntegerIntegerRealRealShortString = 7,
    mkProcedure_HWND = 8,
    mkFunction_None_PChar = 9,
    mkFunction_PChar_Integer = 10,
};

class TDLLMethod {
public:
    TDLLMethod(TDLL* dll, uint8_t kind, const QString& name, QStringList defaults);

    TDLL* DLL;
    uint8_t Kind;
    QString MethodName;
    QString ErrorText;
    QStringList Params;  // parameter n is Params[n - 1]
    // Kept as the pointer the library returned (a 64-bit address).
    const char* PCharResult = nullptr;
    int32_t IntegerResult = 0;

    void SetParams(const QStringList& params) { Params = params; }
    bool ParamExists(int n) const { return n >= 1 && n <= Params.size(); }
    int32_t ParamAsInteger(int n) const;
    intptr_t ParamAsHWND(int n) const;
    double ParamAsReal(int n) const;
    TShortString ParamAsShortString(int n) const;
    QByteArray ParamAsPChar(int n) const;
    // The text PCharResult points at (empty for none).
    QString PCharResultText() const;

    bool Invoke();
    QString InvokeError() const { return ErrorText; }
    QString DisplayString() const;

private:
    void* resolve();
};

class TDLL {
public:
    explicit TDLL(const QString& fileName) : FileName(fileName) {}
    ~TDLL();
    TDLL(const TDLL&) = delete;
    TDLL& operator=(const TDLL&) = delete;

    QString FileName;
    void* Handle = nullptr;
    std::vector<std::unique_ptr<TDLLMethod>> Methods;

    bool Load();
    bool Unload();
    bool ValidHandle() const { return Handle != nullptr; }
    void* GetProcedureAddress(const char* exportName) const;

    TDLLMethod* AddMethodProcedure(const QString& name);
    TDLLMethod* AddMethodProcedure_Integer(const QString& name);
    TDLLMethod* AddMethodProcedure_IntegerShortString(const QString& name);
    TDLLMethod* AddMethodProcedure_IntegerReal(const QString& name);
    TDLLMethod* AddMethodProcedure_IntegerPChar(const QString& name);
    TDLLMethod* AddMethodProcedure_IntegerIntegerReal(const QString& name);
    TDLLMethod* AddMethodProcedure_IntegerIntegerRealRealShortString(const QString& name);
    TDLLMethod* AddMethodProcedure_HWND(const QString& name);
    TDLLMethod* AddMethodFunction_None_PChar(const QString& name);
    TDLLMethod* AddMethodFunction_PChar_Integer(const QString& name);
    TDLLMethod* MethodByName(const QString& name) const;

private:
    TDLLMethod* add(uint8_t kind, const QString& name, QStringList defaults);
    bool mapped_ = false;
};

class TDLLs {
public:
    std::vector<std::unique_ptr<TDLL>> DLLs;
    TDLL* AddDLL(const QString& fileName);
    // Exact name, letter case counts.
    TDLL* DLLByName(const QString& fileName) const;
};

} // namespace framework
