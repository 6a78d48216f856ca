#pragma once
// The first data byte of a message from a till: what the message is.

#include <cstdint>

namespace dispatch {

enum TillMessageType : uint8_t {
    tmTillToTill = 0x00,  // to another till, a restaurant table or a redirected printer
    tmSnapshot = 0x01,
    tmBanquet = 0x04,
    tmKitchenMonitor = 0x05,
    tmStockHandheld = 0x07,
    tmModuleOnline = 0x09,  // a communication module announces itself
    tmPresence = 0x0A,
    tmMessageProfile = '3',
    tmScreenData = '9',
    tmPeripheral = 'D',
    tmKeypadChange = 'E',
    tmFunctionRequest = 'F',
    tmTipOrTakings = 'H',
    tmTillInformation = 'R',
    tmSaleRecord = 'S',
    tmPowerUp = 'T',
    tmColdBootWithReset = 'U',
    tmRecord90 = 'Z',
    tmSaleBufferState = 'h',
    tmAccepted = 'y',  // taken, nothing to do
    tmKitchenSaleItems = '~',
    tmPrinterError = 0x7F,
    tmKitchenMonitorAlt = 0x85,
    tmColdBoot = 0xA1,            // the answer 'R' to a '!' request
    tmColdBootWithReload = 0xC0,  // the answer to a request that began with '@'
};

} // namespace dispatch
