#pragma once

namespace q3l {

// Text ids of the NFC, Wiegand and exciter pages' own messages (resources/messages_nfc.tsv).
enum NfcMessageId {
    TextCardPhone = 1450, // Card/Phone
};

} // namespace q3l
