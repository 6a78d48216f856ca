#include "tillstore/recordfile.h"

#include <cstring>
#include "platform/cp1252.h"
#include "tillstore/sharedhelpers.h"

namespace tillstore::recordfile {

void InitListFileLayout(platform::ByteView block) {
    block.fill(0, LayoutSize, 0);
    block.copyIn(MagicOffset, Magic, MagicSize);
    block.setU8(LegacyBuildOffset, 0);
    block.setU16(ReservedWordOffset, 0);
    block.setU16(VersionOffset, CurrentVersion);
    block.setU32(BaseSizeOffset, 0);
    block.setU32(CountOffsetOffset, 0);
    block.setU32(ElementSizeOffset, 0);
    block.setU32(BuildOffset, CurrentBuild);
}

LayoutInfo ReadLayout(const QByteArray& bytes) {
    LayoutInfo info;
    if (bytes.size() < LayoutSize) return info;
    QByteArray copy = bytes.left(LayoutSize);
    platform::ByteView b(copy);
    info.magicOk = std::memcmp(b.data() + MagicOffset, Magic, MagicSize) == 0;
    info.version = info.magicOk ? b.u16(VersionOffset) : 0;
    const uint8_t legacy = b.u8(LegacyBuildOffset);
    info.build = legacy != 0 ? legacy : b.u32(BuildOffset);
    info.baseSize = b.u32(BaseSizeOffset);
    info.countOffset = b.u32(CountOffsetOffset);
    info.elementSize = b.u32(ElementSizeOffset);
    return info;
}

QByteArray BuildHeader(uint32_t baseSize, uint32_t countOffset, uint32_t elementSize,
                       const QString& title, const QDateTime& when, bool dayFirst) {
    const QDate d = when.date();
    const int first = dayFirst ? d.day() : d.month();
    const int second = dayFirst ? d.month() : d.day();
    const QString date = QStringLiteral("%1-%2-%3")
                             .arg(first, 2, 10, QChar('0'))
                             .arg(second, 2, 10, QChar('0'))
                             .arg(d.year(), 4, 10, QChar('0'));

    // The text is composed with a single line feed, as a text-mode write
    // would see it; the file carries the line break as 13, 10. A title too
    // long for the 100 bytes is cut rather than spilling into the block.
    QByteArray text = platform::toCp1252(title) + '\n' + platform::toCp1252(date) + ", Version " +
                      platform::toCp1252(ProgramVersionText()) + '\x1A';
    text = text.left(HeaderTextSize);
    QByteArray shown = text;
    shown.replace("\n", "\r\n");
    shown = shown.left(HeaderTextSize);

    QByteArray header(HeaderSize, '\0');
    std::memcpy(header.data(), shown.constData(), size_t(shown.size()));
    platform::ByteView h(header);
    platform::ByteView block = h.sub(LayoutOffset, LayoutSize);
    InitListFileLayout(block);
    block.setU32(BaseSizeOffset, baseSize);
    block.setU32(CountOffsetOffset, countOffset);
    block.setU32(ElementSizeOffset, elementSize);
    text.append(QByteArray(ReservedSize, '\0'));
    h.copyIn(ReservedOffset, text.constData(), ReservedSize);
    return header;
}

} // namespace tillstore::recordfile
