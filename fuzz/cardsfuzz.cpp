// Card requests and approval answers under arbitrary input. The first byte
// picks what the rest is: a till's card block (read by every field reader,
// turned into both request formats and run through the worker with no till
// to answer and no approval program to start), a tagged or positional
// answer file, or a licence track. Nothing may read past a field or block.
#include <cstddef>
#include <cstdint>
#include <QByteArray>

#include "cards/approvalfiles.h"
#include "cards/cardrequest.h"
#include "cards/drinklimit.h"
#include "cards/ftransthread.h"
#include "cards/storedvalue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), int(size - 1));
    switch (data[0] % 4) {
    case 0: {
        cards::Thread_Struct r;
        r.Block = cards::RequestBlock::fromPayload(rest);
        r.TillNumber = 3;
        r.CardRefNumber = 0xFFFFFFFFu;
        // An invalid software type: the exchange refuses before any file.
        r.ApprovalSoftwareType = 7;
        for (bool tagged : {true, false}) cards::DeriveRequestValues(r, r.Block, tagged);
        cards::TaggedRequest(r, r.Block, QString(), QString(), QString::fromLatin1(rest.left(20)));
        cards::V10Request(r, r.Block);
        cards::fTrans_Thread_Call call(r);
        call.ProcessRequest();
        break;
    }
    case 1:
        cards::ParseTaggedAnswer(cards::AnswerLines(rest));
        break;
    case 2:
        cards::ParsePositionalAnswer(cards::AnswerLines(rest));
        break;
    default: {
        const cards::LicenceTrack t = cards::ParseLicenceTrack(rest.left(100));
        (void)t.dateOfBirth();
        (void)t.expiry();
        for (int option : {0, 1, 2}) cards::StoredValueCore::StoredValueAccountText(rest, option);
    }
    }
    return 0;
}
