/*
 * Drives handleClientMessage with raw bytes and JSON commands and checks its outcome: whether the
 * message is ignored, what goes to the pasteboard as PNG and text, the reply for the sender and
 * the alert text. Helpers build PNG files by hand and compute each chunk's CRC-32. This yields an
 * interlaced image and headers whose stated size differs from the data, which a normal encoder
 * would not write. The last test calls parsingErrorAlertText directly, to check how it cuts long
 * received text and adds wrap points.
 */
#include "bridge/ClientMessage.h"

#include "BridgeTestSupport.h"
#include "shell/window/AlertBox.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::bridge;
using nlohmann::json;

namespace {

class ClientMessage : public testing::Test {
protected:
    void SetUp() override { ::quorvel::test::widgetApplication(); }

    // Sends the JSON serialised, as it would arrive from the socket.
    static ClientMessageOutcome handle(const json& message) { return handleClientMessage(QByteArray::fromStdString(message.dump())); }
};

QImage imageOf(const QByteArray& png)
{
    return QImage::fromData(png, "PNG");
}

// Bitwise CRC-32, the checksum PNG stores after each chunk. It starts from all ones and is
// inverted at the end.
std::uint32_t crc32Of(QByteArrayView bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A chunk is its length, type, data and CRC. The length counts only the data, and the CRC covers
// type and data, so the slice skips the four length bytes. For 13 bytes of data, the chunk is 4 +
// 4 + 13 + 4 = 25 bytes.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    const auto putBigEndian = [&](quint32 value) {
        for (int i = 0; i < 4; ++i)
            chunk += char(value >> (24 - 8 * i));
    };
    putBigEndian(quint32(data.size()));
    chunk += QByteArray(type) + data;
    putBigEndian(crc32Of(QByteArrayView(chunk).sliced(4)));
    return chunk;
}

// A 2 x 2 RGBA PNG stored interlaced: its three passes hold pixel (0,0), then (1,0), then row 1.
QByteArray interlacedPng()
{
    const QByteArray header("\0\0\0\2\0\0\0\2\x08\x06\0\0\x01", 13);
    const QByteArray rows = QByteArray::fromHex("00FF000080" "0000FF0080" "000000FFFF40404040");
    // qCompress puts four bytes of length before the zlib stream, so sliced(4) leaves just the
    // zlib data that IDAT holds.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header)
           + pngChunk("IDAT", qCompress(rows).sliced(4)) + pngChunk("IEND", {});
}

// The PNG with the width and height in its header changed, and the header's checksum made right.
QByteArray withHeaderSize(QByteArray png, quint32 width, quint32 height)
{
    // Width sits 4 bytes after the type and height 8 after it. The CRC sits 4 + 13 after it and
    // covers the type and the 13 data bytes.
    constexpr qsizetype ihdrType = 12; // after the signature and the chunk's length
    const auto putBigEndian = [&](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char(value >> (24 - 8 * i));
    };
    putBigEndian(ihdrType + 4, width);
    putBigEndian(ihdrType + 8, height);
    putBigEndian(ihdrType + 4 + 13, crc32Of(QByteArrayView(png).sliced(ihdrType, 4 + 13)));
    return png;
}

} // namespace

TEST_F(ClientMessage, IgnoresWhatIsNoGenerateClipboardCommand)
{
    // Each case is either not JSON, not an object, or an object without a cmd string equal to
    // generateClipboard, where case matters. The bracket runs check that nesting this deep is
    // ignored and does not crash.
    const QByteArray cases[] = {
        R"("generateClipboard")", "[1]", R"({"cmd":1})", R"({"cmd":null})", R"({"cmd":"GenerateClipboard"})",
        R"({"command":"generateClipboard"})", "generateClipboard", "{", "", "\xFF\xFE",
        QByteArray(100'000, '['),
        QByteArray(200'000, '[') + QByteArray(200'000, ']'), // deep, yet no stack overflow
    };
    for (const QByteArray& message : cases)
        EXPECT_TRUE(handleClientMessage(message).ignored()) << message.left(40).toStdString();
}

TEST_F(ClientMessage, TurnsAJpegPageIntoPngAndText)
{
    // The JPEG comes back as PNG at the same 64 x 48 size, and the reply's members are in cmd,
    // result, message order.
    const ClientMessageOutcome outcome =
        handle(fixture::validCommand(fixture::encodedImage({64, 48}, "JPEG").toBase64().toStdString(), "page text"));
    ASSERT_TRUE(outcome.pasteboard);
    EXPECT_TRUE(outcome.pasteboard->png.startsWith("\x89PNG\r\n\x1A\n"));
    EXPECT_EQ(imageOf(outcome.pasteboard->png).size(), QSize(64, 48));
    EXPECT_EQ(outcome.pasteboard->text, QStringLiteral("page text"));
    ASSERT_TRUE(outcome.reply);
    EXPECT_EQ(jsonString(*outcome.reply), R"({"cmd":"generateClipboard","result":true,"message":"Success"})");
    EXPECT_FALSE(outcome.alertText);
}

TEST_F(ClientMessage, GivesTextOnlyWhenThereIsNoImage)
{
    const std::string png = fixture::base64Image({8, 8});
    // Each of these image strings gives an empty PNG, yet still a successful reply with the text.
    // An image that cannot be decoded is dropped and does not count as an error.
    const std::string cases[] = {
        "",                                    // empty
        "not base64!",                         // outside the alphabet
        "data:image/png;base64," + png,        // data-URL header
        png.substr(0, 20) + "\n" + png.substr(20), // line-broken
        "QUJD",                                // Base64, but no image
    };
    for (const std::string& image : cases) {
        const ClientMessageOutcome outcome = handle(fixture::validCommand(image, "only text"));
        ASSERT_TRUE(outcome.pasteboard) << image;
        EXPECT_TRUE(outcome.pasteboard->png.isEmpty()) << image;
        EXPECT_EQ(outcome.pasteboard->text, QStringLiteral("only text"));
        ASSERT_TRUE(outcome.reply);
        EXPECT_TRUE(outcome.reply->result);
        EXPECT_EQ(outcome.reply->message, "Success");
    }
}

TEST_F(ClientMessage, PutsAPngOnTheClipboardByteForByte)
{
    // Written at another compression level and with a text chunk: any writing out again differs.
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 90, 128));
    image.setText(QStringLiteral("Title"), QStringLiteral("page 7"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG", 0));

    const QByteArray interlaced = interlacedPng();
    // Confirms that Qt reads the hand-built file, with pixel (1,1) as built, before the test
    // relies on it.
    ASSERT_EQ(QImage::fromData(interlaced).pixel(1, 1), qRgba(64, 64, 64, 64));

    // Both must come back byte for byte. Writing either one out again would change its
    // compression, its text chunk or its interlacing.
    for (const QByteArray& sent : {png, interlaced}) {
        const ClientMessageOutcome outcome = handle(fixture::validCommand(sent.toBase64().toStdString()));
        ASSERT_TRUE(outcome.pasteboard);
        EXPECT_EQ(outcome.pasteboard->png, sent);
    }
}

TEST_F(ClientMessage, RefusesADamagedPngAndOneOverTheImageLimit)
{
    const QByteArray png = fixture::encodedImage({300, 200}, "PNG");
    // Each header is rewritten with a valid CRC, so only the stated size is wrong. 100000 x 100000
    // is over the image limit, and 300 x 20000 claims more rows than the data holds. Each image is
    // dropped, while the text and a true reply remain.
    const std::pair<const char*, QByteArray> cases[] = {
        {"cut short", png.first(png.size() / 2)},
        {"100000 x 100000 pixels", withHeaderSize(png, 100'000, 100'000)},
        {"header size beyond the data", withHeaderSize(png, 300, 20'000)},
    };
    for (const auto& [name, image] : cases) {
        const ClientMessageOutcome outcome = handle(fixture::validCommand(image.toBase64().toStdString(), "text"));
        ASSERT_TRUE(outcome.pasteboard) << name;
        EXPECT_TRUE(outcome.pasteboard->png.isEmpty()) << name;
        EXPECT_EQ(outcome.pasteboard->text, QStringLiteral("text")) << name;
        ASSERT_TRUE(outcome.reply) << name;
        EXPECT_TRUE(outcome.reply->result) << name;
    }
}

TEST_F(ClientMessage, KeepsAnEmptyTextBesideTheImage)
{
    const ClientMessageOutcome outcome = handle(fixture::validCommand(fixture::base64Image({5, 7}), ""));
    ASSERT_TRUE(outcome.pasteboard);
    EXPECT_EQ(imageOf(outcome.pasteboard->png).size(), QSize(5, 7));
    EXPECT_TRUE(outcome.pasteboard->text.isEmpty());
}

TEST_F(ClientMessage, AnswersACommandThatDoesNotDecodeWithAFalseReplyAndAnAlert)
{
    json message = fixture::validCommand();
    // A fractional section fails decoding. The outcome is no pasteboard, a false reply naming the
    // member path, and an alert with the error followed by the bytes received.
    message["ksfPageData"]["section"] = 3.5;
    const QByteArray received = QByteArray::fromStdString(message.dump());
    const ClientMessageOutcome outcome = handleClientMessage(received);

    EXPECT_FALSE(outcome.pasteboard);
    ASSERT_TRUE(outcome.reply);
    EXPECT_EQ(outcome.reply->cmd, "generateClipboard");
    EXPECT_FALSE(outcome.reply->result);
    EXPECT_EQ(outcome.reply->message, "Error: Member \"ksfPageData.section\" is not a whole number within 64 bits.");
    ASSERT_TRUE(outcome.alertText);
    // The zero-width spaces (U+200B) are removed before comparing, because the alert inserts them
    // as wrap points.
    EXPECT_EQ(QString(*outcome.alertText).remove(QChar(0x200B)),
              QStringLiteral("[JSON PARSING ERROR]\nMember \"ksfPageData.section\" is not a whole number within 64 bits."
                             "\nReceivedData:\n")
                  + QString::fromUtf8(received));
}

TEST_F(ClientMessage, CutsTheReceivedTextInTheAlertOnACharacterBoundary)
{
    // The received text as the alert holds it, without its invisible wrap points.
    const auto receivedPart = [](const QString& alert) {
        return alert.mid(alert.indexOf(QStringLiteral("ReceivedData:\n")) + 14).remove(QChar(0x200B));
    };

    const QByteArray shortText = R"({"cmd":"generateClipboard"})";
    EXPECT_EQ(receivedPart(parsingErrorAlertText("Member \"x\" is missing.", shortText)), QString::fromUtf8(shortText));

    // Long texts, ASCII and Korean (three bytes a character), at 2 KB and far beyond it.
    QByteArray korean = "a";
    // With one ASCII byte first, the 2048-byte mark falls inside a three-byte character, so the
    // cut has to step back. The largest whole cut is 1 + 3 x 682 = 2047 bytes.
    for (int i = 0; i < 3000; ++i)
        korean += "한";
    for (const QByteArray& received : {QByteArray(2048, 'a'), QByteArray(100'000, 'b'), korean}) {
        const QString alert = parsingErrorAlertText("Member \"x\" is missing.", received);
        EXPECT_LE(alert.size(), shell::kMaximumAlertTextLength);
        const QString cut = receivedPart(alert);
        ASSERT_TRUE(cut.endsWith(QStringLiteral("…")));
        // Without the ellipsis, the rest must be a prefix of the received bytes, between 1901 and
        // 2048 bytes long.
        const QByteArray kept = cut.chopped(1).toUtf8();
        EXPECT_LE(kept.size(), 2048);
        EXPECT_GT(kept.size(), 1900); // cut only as far as the alert needs
        EXPECT_EQ(kept, received.left(kept.size())); // whole characters, from the start
        // Long runs can wrap: no stretch without a space or wrap point is longer than 32 characters.
        const QStringList runs = alert.split(QRegularExpression(QStringLiteral("[\\s\\x{200B}]")));
        for (const QString& run : runs)
            EXPECT_LE(run.size(), 33) << run.toStdString(); // 32, and the mark
    }
}
