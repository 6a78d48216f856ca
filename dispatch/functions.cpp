#include "dispatch/functions.h"

#include <cstring>

#include "dispatch/auditjournal.h"
#include "dispatch/families.h"
#include "dispatch/processstruct.h"
#include "dispatch/replies.h"
#include "dispatch/tillstart.h"

namespace dispatch {

namespace {
constexpr uint16_t CardTextRequest = 0xF00D;
constexpr int CardTextLimit = 100;

void priorityProcessing(uint16_t code, uint16_t tillId, uint16_t area, const QByteArray& text) {
    if (SaleIntake* s = Sales()) s->ProcessPriorityMessage(code, tillId, area, text);
}

void cardTextRequest(const Process_Struct& msg, const tillstore::SRMStruct& ep) {
    CardApproval* cards = Cards();
    if (!cards) {
        PostUnhandled(msg, QStringLiteral("card approval"));
        return;
    }
    CardRequest req;
    req.Endpoint = ep;
    req.TillID = uint16_t(msg.TillID);
    req.TextRequest = true;
    req.Payload = FunctionArgumentText(msg).left(CardTextLimit);
    try {
        cards->StartCardRequest(req);
    } catch (...) {
        // The request is dropped without an answer, as the till expects of
        // a card request that could not be started.
    }
}
} // namespace

QByteArray FunctionArgumentText(const Process_Struct& msg) {
    if (msg.Length <= 3) return {};
    const char* text = reinterpret_cast<const char*>(msg.Data + 3);
    const int n = msg.Length - 3;
    const void* zero = std::memchr(text, 0, size_t(n));
    return QByteArray(text, zero ? int(static_cast<const char*>(zero) - text) : n);
}

bool ProcessFunctionRequest(const Process_Struct& msg, const tillstore::SRMStruct& ep, uint16_t areaNumber) {
    const uint16_t tillId = uint16_t(msg.TillID);
    const uint16_t code = msg.u16(1);
    const QByteArray text = FunctionArgumentText(msg);
    if (code == CardTextRequest) {
        cardTextRequest(msg, ep);
        return true;
    }
    if (!SendReply(tillId, ep, {ReplyQ}, 0)) return false;
    WriteAJLFunctionText(tillId, code, text);
    priorityProcessing(code, tillId, areaNumber, text);
    return true;
}

void HandleRedirectedPrint(Process_Struct& msg, const tillstore::SRMStruct&) {
    PostUnhandled(msg, QStringLiteral("printer redirection"));
}

void HandlePrinterError(Process_Struct& msg, const tillstore::SRMStruct&) {
    PostUnhandled(msg, QStringLiteral("printer error"));
}

bool HandleTipOrTakings(Process_Struct& msg, const tillstore::SRMStruct&, const TillStartInfo&) {
    PostUnhandled(msg, QStringLiteral("tips and takings"));
    return true;
}

bool HandleSaleBufferState(Process_Struct& msg, const TillStartInfo&) {
    PostUnhandled(msg, QStringLiteral("sale buffer"));
    return true;
}

} // namespace dispatch
