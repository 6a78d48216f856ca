// Till prompts ('w'): entry 0 holds the currency sign, decimal place and
// multiplier characters; text prompt n is entry n - 2.
#include <QFile>

#include "platform/programfolder.h"
#include "updates/devicetypes.h"
#include "tillstore/programvalues.h"
#include "tillstore/receipttext.h"
#include "tillstore/tilllookup.h"
#include "updates/backoffice.h"
#include "updates/senders.h"

namespace updates {

namespace {
constexpr int PromptWidth = 16;
constexpr int PromptEntrySize = 1 + PromptWidth;
constexpr uint8_t PromptMessage = 'w';
using devicetype::LoyaltyNode;

QByteArray padded(QByteArray t) {
    t.truncate(PromptWidth);
    return t.leftJustified(PromptWidth, ' ');
}

// One blank in front unless the text starts with one.
QByteArray shifted(const QByteArray& t) { return t.startsWith(' ') ? t : (QByteArray(" ") + t).left(PromptWidth); }

bool suiteCatering(const AreaStruct& area) { return area.familyNumber() >= 256; }

// The fixed texts some tills and locations get in place of a prompt; none
// for the others.
std::optional<QByteArray> fixedText(int n, int deviceType, const AreaStruct& area) {
    if (deviceType == LoyaltyNode && (n == 3 || n == 6)) return QByteArray("Processing...");
    if (deviceType == LoyaltyNode && (n == 62 || n == 63)) return QByteArray("Swipe again");
    if (area.ageVerificationMode() != 0 && n == 52) return QByteArray("LicenseValidated");
    if (area.ageVerificationMode() != 0 && n == 36) return QByteArray("Drinks Adjusted");
    return std::nullopt;
}

void putEntry(EntryBatch& batch, int number, const QByteArray& text) {
    platform::ByteView e = batch.Next();
    e.setU8(0, uint8_t(number));
    e.copyIn(1, padded(text).constData(), PromptWidth);
}

// The record's text: up to its first zero byte.
QByteArray recordText(const QByteArray& file, int n) {
    QByteArray r = file.mid(qsizetype(n) * PromptWidth, PromptWidth);
    const qsizetype z = r.indexOf('\0');
    if (z >= 0) r.truncate(z);
    return r;
}

char charAt(const QByteArray& t, int i) { return i < t.size() ? t[i] : ' '; }

bool sendFromFile(UpdateSeries& series, EntryBatch& batch, int deviceType, const AreaStruct& area) {
    QFile f(platform::programPath(tillstore::BaseName() + QStringLiteral(".int")));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray file = f.readAll();
    f.close();
    // A short last record counts as a record padded with zero bytes.
    const int records = int((file.size() + PromptWidth - 1) / PromptWidth);

    QByteArray chars[3];
    for (int i = 0; i < 3; ++i) {
        chars[i] = recordText(file, i);
        tillstore::UnescapeHexText(chars[i]);
    }
    QByteArray characters(4, ' ');
    characters[0] = charAt(chars[0], 0);
    characters[1] = charAt(chars[1], 0);
    characters[2] = charAt(chars[2], 0);
    characters[3] = charAt(chars[0], 1);
    putEntry(batch, 0, characters);
    if (!batch.Commit()) return false;

    for (int n = 3; n < records; ++n) {
        if (n == 85 || n == 90) continue;
        QByteArray text = recordText(file, n);
        if (n == 71 || (n == 8 && suiteCatering(area))) text = shifted(text);
        if (auto fixed = fixedText(n, deviceType, area)) text = *fixed;
        tillstore::UnescapeHexText(text);
        putEntry(batch, n - 2, text);
        if (!batch.Commit()) return false;
    }
    return batch.Flush() && series.Close();
}

bool sendFromBackOffice(UpdateSeries& series, EntryBatch& batch, int deviceType, const AreaStruct& area) {
    BackOfficeUpdateSource* src = ServingBackOffice();
    QByteArray characters(PromptWidth, ' ');
    if (src) {
        for (const auto& [n, raw] : src->TillPrompts(series.thread())) {
            QByteArray text = raw.left(20);
            tillstore::UnescapeHexText(text);
            if (n == 0) {
                characters[0] = charAt(text, 0);
                characters[3] = charAt(text, 1);
            } else if (n == 1) {
                characters[1] = charAt(text, 0);
            } else if (n == 2) {
                characters[2] = charAt(text, 0);
            }
            if (n < 3 || n == 85) continue;
            if (n == 71 || (n == 8 && suiteCatering(area))) text = shifted(text);
            if (auto fixed = fixedText(n, deviceType, area)) text = *fixed;
            putEntry(batch, n - 2, text);
            if (!batch.Commit()) return false;
        }
    }
    if (!batch.Flush()) return false;
    UpdateMessage m(PromptMessage, 0);
    m.v().copyIn(2, characters.constData(), PromptWidth);
    m.setLength(2 + PromptWidth);
    return series.Send(m) && series.Close();
}
} // namespace

bool SendPromptUpdate(UpdateThread* thread, uint16_t tillId, const SRMStruct* endpoint, int tag2, int deviceType,
                      const AreaStruct& area) {
    UpdateSeries series(thread, tillstore::ukTillPrompts, tag2, tillId, endpoint, deviceType);
    EntryBatch batch(series, QByteArray(1, char(PromptMessage)), PromptEntrySize);
    return ServingBackOffice() ? sendFromBackOffice(series, batch, deviceType, area)
                                      : sendFromFile(series, batch, deviceType, area);
}

} // namespace updates
