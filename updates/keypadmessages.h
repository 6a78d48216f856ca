#pragma once
// The messages of a keypad send and their byte layouts: the key entry
// messages 'K', 'M' and '}', the security map 'v', the key picture chunks
// and maps of the graphic touch till, the option messages, and the menu
// keypad's option, names and stream messages. Writers and tests use these
// constants alike.
//
// KeypadMessageQueue carries every counted message of one keypad send: one
// series counter runs over all of them, whatever their kind tag and tag2
// (the key pictures go with kind tag 6 during a keypad change too, and the
// messages after the closing 'J' with kind tag 18). It uses the update
// frame's sends, so with an update thread every message crosses to the
// main thread there.

#include <cstdint>

#include "updates/updateframe.h"

namespace updates {

namespace keypadmsg {
// 'K': key number (byte), till key type (byte), value (16-bit).
constexpr uint8_t Keys = 'K';
constexpr int KeyEntrySize = 4;
// 'M': key number (byte), then a blank-padded 16-byte text or eight 16-bit
// numbers.
constexpr uint8_t Texts = 'M';
constexpr int TextEntrySize = 17, TextWidth = 16;
// '}': key number (16-bit), caption (16 bytes, blank-padded), low byte of
// the font size, style byte, font colour.
constexpr uint8_t Captions = '}';
constexpr int CaptionEntrySize = 21, CaptionsPerMessage = 11;
constexpr uint8_t StyleWide = 0x80, StyleHigh = 0x40, StyleWideHigh = 0xC0;
// 'v': one security byte per key number 0 to 254 (251 on an RF line).
constexpr uint8_t Security = 'v';
constexpr int SecurityMapLength = 255, ShortSecurityMapLength = 251;
// '$': pairs of (key number of the master till's keypad, virtual key code).
constexpr uint8_t BorrowedKeys = '$';
constexpr int MaxBorrowedKeys = 10;
// 'p' sub-codes of the keypad options.
constexpr uint8_t FastClerkKey = 0x10, Sticky = 'E', RecordVoids = 'L', Option27 = 'P', KeypadOptions = '%',
                  MemberLevelKey = 0x1E;

// Pictures (device type 12): 0x01 0x04 image, position (16-bit), data; the
// end of a picture 0x01 0x04 image; 0x01 0x05 0x04 and the blank-locked-keys
// byte; the two maps 0x01 0x06 with the first key number (16-bit) and one
// image number per key number.
constexpr uint8_t Picture = 0x01, PictureData = 0x04, PictureOptions = 0x05, PictureMap = 0x06;
constexpr int PictureChunk = 251, PictureChunkHeader = 5;
constexpr int FirstMapKeys = 252, SecondMapFirstKey = 252, SecondMapKeys = 10, MapHeader = 4;

// Menu keypads: '?' names (code byte, 16-byte name), '~' stream
// (continuation byte, 16-bit values); the handheld puts 0x06 in front of
// every message and a second 0x7E in front of the stream.
constexpr uint8_t HandheldPrefix = 0x06, MenuOption = 0x7F, MenuNames = 0x3F, MenuStream = 0x7E;
constexpr int MenuNameEntrySize = 17, MenuNamesPerMessage = 13, MenuValuesPerMessage = 126;
} // namespace keypadmsg

class KeypadMessageQueue {
public:
    KeypadMessageQueue(UpdateThread* thread, uint16_t tillId, const SRMStruct* endpoint, int deviceType)
        : thread_(thread), tillId_(tillId), endpoint_(endpoint), deviceType_(deviceType) {}
    bool Send(int kind, int tag2, const uint8_t* data, int length) {
        UpdateSeries s(thread_, kind, tag2, tillId_, endpoint_, deviceType_);
        s.setCounter(counter_);
        const bool ok = s.Send(data, length);
        counter_ = s.counter();
        return ok;
    }
    bool Send(int kind, int tag2, const UpdateMessage& m) { return Send(kind, tag2, m.data(), m.length()); }
    bool Send(int kind, int tag2, const QByteArray& m) {
        return Send(kind, tag2, reinterpret_cast<const uint8_t*>(m.constData()), int(m.size()));
    }
    // The closing 'J': plain send, tag1 0.
    bool Close(int kind, int tag2) { return UpdateSeries(thread_, kind, tag2, tillId_, endpoint_, deviceType_).Close(); }
    int counter() const { return counter_; }
    // For senders that run on from the keypad send's count.
    int* counterRef() { return &counter_; }
    UpdateThread* thread() const { return thread_; }
    uint16_t tillId() const { return tillId_; }
    const SRMStruct* endpoint() const { return endpoint_; }
    int deviceType() const { return deviceType_; }

private:
    UpdateThread* thread_;
    uint16_t tillId_;
    const SRMStruct* endpoint_;
    int deviceType_;
    int counter_ = 0;
};

} // namespace updates
