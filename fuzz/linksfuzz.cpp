// The receive side of the till links under arbitrary input: the Ethernet
// record assembly of every dialect (at every link version the stream may
// switch to) and the KelvoNet till-frame receive buffer. The first input
// byte picks the dialect and the read sizes, so splits of the stream are
// fuzzed too. Every whole record is decoded; any record the assembler lets
// out must decode without leaving its bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <QByteArray>

#include "links/ethernetframe.h"
#include "links/jkelvonet.h"
#include "links/ethernetrecord.h"

namespace {

void assemble(links::Dialect dialect, int version, const uint8_t* data, size_t size, size_t piece) {
    links::EthernetFrameBuffer f(dialect, version);
    size_t at = 0;
    while (at < size) {
        const size_t end = std::min(size, at + piece);
        size_t pos = at;
        while (pos < end) {
            const auto step = f.feed(data, end, pos);
            if (step != links::EthernetFrameBuffer::Step::Record) continue;
            const QByteArray r = f.record();
            const links::EthernetInRecord in = links::DecodeInRecord(dialect, f.linkVersion(), r);
            if (in.kind == links::inrecord::Version && dialect == links::Dialect::Threaded && in.version > 120)
                f.setLinkVersion(in.version);
            if (in.kind == links::inrecord::Message && (in.message.isEmpty() || in.message.size() > 256))
                __builtin_trap();
            if (dialect == links::Dialect::Ecm && in.kind == links::inrecord::Version)
                (void)links::ecm::DecodeIdentity(r);
        }
        at = end;
    }
}

void tillFrames(const uint8_t* data, size_t size, size_t piece) {
    links::TMsgIn in;
    for (size_t at = 0; at < size; at += piece) {
        const QByteArray chunk(reinterpret_cast<const char*>(data + at), qsizetype(std::min(piece, size - at)));
        const links::TMsgStatus s = in.AddBytes(chunk);
        if (s == links::msGood) {
            (void)in.GetDeviceID();
            (void)in.GetMsgString();
            for (int i = 1; i <= in.Count(); ++i) (void)in.BytePos(i);
        }
        if (s != links::msBuilding) in.Clear();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t control = data[0];
    ++data;
    --size;
    const size_t piece = size_t(control & 0x1F) + 1;
    switch (control >> 5) {
    case 0: assemble(links::Dialect::Current, 0, data, size, piece); break;
    case 1: assemble(links::Dialect::Threaded, 107, data, size, piece); break;
    case 2: assemble(links::Dialect::Threaded, 118, data, size, piece); break;
    case 3: assemble(links::Dialect::Threaded, 119, data, size, piece); break;
    case 4: assemble(links::Dialect::Threaded, 120, data, size, piece); break;
    case 5: assemble(links::Dialect::Threaded, 211, data, size, piece); break;
    case 6: assemble(links::Dialect::Ecm, 0, data, size, piece); break;
    default: tillFrames(data, size, piece); break;
    }
    return 0;
}
