#pragma once
// The message families the central processor hands on inside the dispatch:
// function requests ('F'), printer redirection (0x00 with 'D', 0x7F), tips
// and takings ('H') and the sale-buffer state ('h'). Main thread, inside
// ProcessTillMessage; each answers the processor's result for its message.

#include <cstdint>
#include <QByteArray>

#include "tillstore/srmstruct.h"

namespace dispatch {

struct Process_Struct;
struct TillStartInfo;

// The argument text of a function request: d[3] up to the end of the
// message or the first zero byte.
QByteArray FunctionArgumentText(const Process_Struct& msg);

// False only when a reply to the till could not be queued.
bool ProcessFunctionRequest(const Process_Struct& msg, const tillstore::SRMStruct& ep, uint16_t areaNumber);
// A print message (0x00 'D') and a printer error (0x7F): printredirection.h.
void HandleRedirectedPrint(Process_Struct& msg, const tillstore::SRMStruct& ep);
void HandlePrinterError(Process_Struct& msg, const tillstore::SRMStruct& ep);
// 'h': the till's sale buffer is emptied through the sales intake when the
// till has no sale in progress.
bool HandleSaleBufferState(Process_Struct& msg, const TillStartInfo& info, const tillstore::SRMStruct& ep);

} // namespace dispatch
