/*
 * Holds the three built-in sets of 24 status texts and converts the status-text table between a
 * list of encoded slots and the 384-byte block of command 0x0592. Encoding only places bytes that
 * the caller has already encoded. Decoding turns each 16-byte slot of a 391-byte reply back into
 * text in the caller's form. Slot order is the same in every set, in the table and in the Message
 * page's boxes.
 */
#include "statustexts.h"

namespace q3l {

QStringList builtInStatusTexts(StatusTextSet set)
{
    switch (set) {
    case StatusTextSet::English:
        // Each set lists exactly 24 texts in slot order, slot 1 first; fillStatusTexts and
        // buildStatusTexts index them 0 to 23.
        return { QStringLiteral("Entry"), QStringLiteral("Exit"), QStringLiteral("On duty"), QStringLiteral("Off duty"),
            QStringLiteral("On leave"), QStringLiteral("Off leave"), QStringLiteral("On overtime"), QStringLiteral("Off overtime"),
            QStringLiteral("Entry authorize"), QStringLiteral("Exit authorize"), QStringLiteral("Punch card"),
            QStringLiteral("Partol sucess"), QStringLiteral("Disable card"), QStringLiteral("Invalid card"), QStringLiteral("Invalid door"),
            QStringLiteral("Invalid timezone"), QStringLiteral("Re-Entry"), QStringLiteral("Re-Exit"), QStringLiteral("Invalid PIN"),
            QStringLiteral("Invalid PIN lock"), QStringLiteral("Invalid date"), QStringLiteral("Card failure"), QStringLiteral("LOG error"),
            QStringLiteral("LOG warn") };
    case StatusTextSet::TraditionalChinese:
        return { QStringLiteral("進入"), QStringLiteral("外出"), QStringLiteral("上班"), QStringLiteral("下班"), QStringLiteral("請假開始"),
            QStringLiteral("請假結束"), QStringLiteral("加班開始"), QStringLiteral("加班結束"), QStringLiteral("進入驗證"),
            QStringLiteral("外出驗證"), QStringLiteral("已刷卡"), QStringLiteral("巡邏完成"), QStringLiteral("卡片停用"),
            QStringLiteral("無效卡片"), QStringLiteral("無效門區"), QStringLiteral("無效時區"), QStringLiteral("重複進入"),
            QStringLiteral("重複外出"), QStringLiteral("無效密碼"), QStringLiteral("無效密碼鎖定"), QStringLiteral("失效日期"),
            QStringLiteral("卡片失效"), QStringLiteral("錯誤紀錄"), QStringLiteral("警告紀錄") };
    case StatusTextSet::SimplifiedChinese:
        return { QStringLiteral("进入"), QStringLiteral("外出"), QStringLiteral("上班"), QStringLiteral("下班"), QStringLiteral("请假开始"),
            QStringLiteral("请假结束"), QStringLiteral("加班开始"), QStringLiteral("加班结束"), QStringLiteral("进入验证"),
            QStringLiteral("外出验证"), QStringLiteral("已刷卡"), QStringLiteral("巡逻完成"), QStringLiteral("卡片停用"),
            QStringLiteral("无效卡片"), QStringLiteral("无效门区"), QStringLiteral("无效时区"), QStringLiteral("重复进入"),
            QStringLiteral("重复外出"), QStringLiteral("无效密码"), QStringLiteral("无效密码锁定"), QStringLiteral("失效日期"),
            QStringLiteral("卡片失效"), QStringLiteral("错误纪录"), QStringLiteral("警告纪录") };
    }
    // Reached only for a value outside the three enumerators, and returns an empty list.
    return {};
}

QByteArray encodeStatusTable(const QList<QByteArray> &slotBytes)
{
    // The whole table is cleared first; a slot never spills into the next.
    QByteArray out(kStatusTableBytes, '\0');
    // Missing slots stay zero, and entries past the 24th are ignored.
    for (int n = 0; n < kStatusSlotCount && n < slotBytes.size(); ++n) {
        // A slot longer than 16 bytes is cut to its first 16, and a shorter one leaves zeros after
        // it. Zero-based slot 2 lands at bytes 32 to 47.
        const QByteArray slot = slotBytes.at(n).left(kStatusSlotBytes);
        out.replace(n * kStatusSlotBytes, static_cast<int>(slot.size()), slot);
    }
    return out;
}

std::optional<QStringList> decodeStatusTable(const std::uint8_t *reply, int count, ReaderTextForm form)
{
    if (count != kStatusReplyCount)
        return std::nullopt;
    QStringList texts;
    texts.reserve(kStatusSlotCount);
    for (int n = 0; n < kStatusSlotCount; ++n)
        texts << decodeReaderText(reply + 7 + n * kStatusSlotBytes, kStatusSlotBytes, form);
    return texts;
}

} // namespace q3l
