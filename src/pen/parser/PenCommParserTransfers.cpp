// The two transfers the pen drives: its stored notes, chunk by chunk, and a firmware image, piece by
// piece. Every chunk is acknowledged once; every piece the pen asks for gets one reply.
#include "pen/parser/PenCommParser.h"

#include "pen/wire/CompressUtil.h"
#include "platform/Trace.h"

namespace quorvel::pen {

// Reads the chunk header, reports progress to the delegate, then checks, inflates if zipped and
// parses the strokes, and ends by acknowledging the chunk's packet id with Success or Fail. Only a
// header that fails to read ends the call without an acknowledgement.
void PenCommParser::handleOfflineChunk(ByteSpan payload)
{
    // One record for every chunk: its strokes keep their buffers for the next chunk.
    std::vector<OffLineStroke> strokes = std::move(offlineChunk_.strokeArray);
    offlineChunk_ = OffLineData::readHeader(payload);
    offlineChunk_.strokeArray = std::move(strokes);
    if (!offlineChunk_.isValid)
        return; // no packet id to acknowledge
    // Taken before parsing, because parseSDK2OfflinePenData receives offlineChunk_ by reference
    // and fills it.
    const std::uint16_t packetId = offlineChunk_.packetId;
    // The end chunk reports a flat 100 and adds nothing to the running total.
    if (offlineChunk_.trasPosition == OfflineTransPosition::End) {
        platform::trace("OFFLINE_DATA_RECEIVE_END");
        sendPenMessage(penConnectedType_, ZorPenMessage::offlineDataSendStatus(100.0f));
    } else {
        // Progress counts uncompressed bytes. For example, with 2000 bytes announced and chunks of
        // 500, the reports are 25, 50 and 75, then 100 at the end chunk.
        offlineTotalDataReceived_ += offlineChunk_.sizeBeforeZip;
        // No announcement (or an empty one) gives no meaningful share: report 0.
        const float percent = offlineTotalDataSize_ > 0
            ? static_cast<float>(offlineTotalDataReceived_) * 100.0f / static_cast<float>(offlineTotalDataSize_)
            : 0.0f;
        platform::trace("OFFLINE_DATA_RECEIVE Percent ", percent);
        sendPenMessage(penConnectedType_, ZorPenMessage::offlineDataSendStatus(percent));
    }

    // Starts as Fail, so a short chunk or an inflate error is acknowledged as failed without
    // setting it again.
    ErrorCode result = ErrorCode::Fail;
    // The stroke data follows the fixed-size header; the header's own count is checked against
    // what remains.
    const ByteSpan sent = payload.subspan(OffLineData::kHeaderSize);
    if (sent.size() < offlineChunk_.sentDataSize()) {
        platform::trace("Offline chunk shorter than its header says; acknowledged as failed");
    } else if (offlineChunk_.isZip == 1) {
        // Inflates exactly sizeAfterZip bytes into the reused inflated_ buffer, which is expected
        // to hold sizeBeforeZip bytes.
        const auto error =
            CompressUtil::uncompressInto(sent.first(offlineChunk_.sizeAfterZip), offlineChunk_.sizeBeforeZip, inflated_);
        if (error) {
            platform::trace("Offline zip file received badly, OfflineFileStatus fail", error->localizedDescription);
        } else {
            platform::trace("Offline zip file received successfully");
            result = parseSDK2OfflinePenData(inflated_, offlineChunk_);
        }
    } else {
        result = parseSDK2OfflinePenData(sent.first(offlineChunk_.sizeBeforeZip), offlineChunk_);
    }
    // Every chunk with a readable header reaches this acknowledgement. While cancelOfflineSync_ is
    // set, the option sent is Stop instead of Continue.
    requestOfflineDataAck(packetId, result,
                          cancelOfflineSync_ ? requests::OfflineAckTransOP::Stop : requests::OfflineAckTransOP::Continue);
}

// Returns Fail if the transport is gone, if the stroke reader rejects the data, if there is no
// delegate, or if the delegate's keepOfflineData returns false. Only a stored chunk gives Success.
// The reader fills `chunk` using the pen's MAC address and maxForce_.
ErrorCode PenCommParser::parseSDK2OfflinePenData(ByteSpan strokeData, OffLineData& chunk)
{
    platform::trace("---------- parseSDK2OfflinePenData ----------");
    // The parser holds the transport weakly; once it is dropped, the chunk is acknowledged as
    // failed.
    const std::shared_ptr<PenTransport> transport = transport_.lock();
    if (!transport)
        return ErrorCode::Fail;
    if (!offlineStrokeReader_.read(strokeData, transport->macAddress(), maxForce_, chunk)) {
        // Counts from the pen that do not fit the data: nothing of this chunk is trusted.
        platform::trace("Offline chunk strokes run past their data; acknowledged as failed");
        return ErrorCode::Fail;
    }
    // Without a receiver nobody keeps the strokes: the pen must not delete them.
    const auto receiver = delegate();
    if (!receiver)
        return ErrorCode::Fail;
    return receiver->keepOfflineData(chunk, penConnectedType_, transport) ? ErrorCode::Success : ErrorCode::Fail;
}

// Keeps a copy of the image for later piece requests, resets isZip_ and the cancel flag, then
// announces the transfer. The image is stored before the start packet goes out, so a piece request
// that follows it finds the new image.
void PenCommParser::updateFirmwareFirst(ByteSpan image, std::string_view deviceName, std::string_view firmwareVersion,
                                        bool compress)
{
    platform::trace("---------- PenCommParser ----------");
    platform::trace("• UpdateFirmwareFirst [0x31]");
    platform::trace("• Firmware deviceName: ", deviceName, ", fwVer: ", firmwareVersion, ", isCompressed: ",
                    compress ? "true" : "false");
    // The size travels in a 32-bit field; a larger image would be cut by the cast below.
    if (image.size() > UINT32_MAX) {
        platform::trace("Firmware image of 4 GiB or more; not sent");
        return;
    }
    // Only the low byte of the sum is sent; a byte sum of 0x1F3 gives 0xF3.
    const auto checksum = static_cast<std::uint8_t>(byteSum(image));
    {
        std::lock_guard lock(stateMutex_);
        // This replaces the shared pointer rather than the bytes, so a piece reply that already
        // copied the old pointer keeps its image alive.
        fwFile_ = std::make_shared<const Bytes>(image.begin(), image.end());
    }
    isZip_ = compress;
    cancelFWUpdate_ = false;
    send({}, requests::firmwareStart(deviceName, firmwareVersion, static_cast<std::uint32_t>(image.size()),
                                     UPDATE2_DATA_PACKET_SIZE, compress, checksum));
}

// A non-zero error code reports a start error, an unreadable answer is only traced, and a refusal
// reports failure. An accepted start sends nothing here; the transfer goes on through the pen's
// piece requests.
void PenCommParser::handleFirmwareFirstAnswer(std::uint8_t errorCode, ByteSpan payload)
{
    platform::trace("RES1_FW_FILE", hexString(payload));
    const FirmwareUpdateFirst answer = FirmwareUpdateFirst::read(payload);
    if (errorCode != 0) {
        // The pen will ask for nothing: whoever waits for the transfer hears that it never began.
        platform::trace("RES1_FW_FILE error", static_cast<int>(errorCode));
        sendPenMessage(penConnectedType_, ZorPenMessage::penFwUpgradeStartError(errorCode));
        return;
    }
    if (!answer.isValid) {
        platform::trace("RES1_FW_FILE error");
        return;
    }
    platform::trace("RES1_FW_FILE", static_cast<int>(answer.tranpermission));
    // A refusal ends the transfer before it starts; say so, or the caller waits for ever.
    if (answer.tranpermission != FirmwareUpdateFirst::TransPermission::OK)
        sendPenMessage(penConnectedType_, ZorPenMessage::of(ZorPenMessage::Kind::PEN_FW_UPGRADE_FAILURE));
}

void PenCommParser::handleFirmwareChunkRequest(ByteSpan payload)
{
    platform::trace("REQ2_FW_FILE", hexString(payload));
    const FirmwareChunkRequest request = FirmwareChunkRequest::read(payload);
    if (!request.isValid)
        return;
    std::size_t imageSize = 0;
    {
        std::lock_guard lock(stateMutex_);
        imageSize = fwFile_ ? fwFile_->size() : 0;
    }
    // The multiplication is done in 64 bits so that an offset near 4 GiB times 100 cannot wrap.
    // For example, offset 2048 in an 8192-byte image reports 25.
    const float percent =
        imageSize > 0 ? static_cast<float>(static_cast<double>(std::uint64_t{request.offset} * 100) / imageSize) : 0.0f;
    sendPenMessage(penConnectedType_, ZorPenMessage::penFwUpgradeStatus(percent));
    updateFirmwareSecond(request.offset, request.status);
}

// Status 2 reports success and status 3 or more reports failure with error code 3; any other
// status only replies. In every case the call sends exactly one piece reply.
void PenCommParser::updateFirmwareSecond(std::uint32_t offset, std::uint8_t status)
{
    platform::trace("---------- PenCommParser ----------");
    platform::trace("• UpdateFirmwareSecond [0xB2]");
    platform::trace("• Firmware fileOffset: ", offset, ", status: ", static_cast<int>(status));
    std::shared_ptr<const Bytes> image;
    {
        std::lock_guard lock(stateMutex_);
        image = fwFile_;
    }
    std::uint8_t errorCode = 0;
    if (status == 2) {
        platform::trace("FW_UPDATE_FINISHED");
        sendPenMessage(penConnectedType_, ZorPenMessage::of(ZorPenMessage::Kind::PEN_FW_UPGRADE_SUCCESS));
    } else if (status >= 3) {
        platform::trace("FW_UPDATE_DATA_RECEIVE_FAIL");
        sendPenMessage(penConnectedType_, ZorPenMessage::of(ZorPenMessage::Kind::PEN_FW_UPGRADE_FAILURE));
        errorCode = 3;
    }
    // Read once, so the reply carries a single value even if the flag changes meanwhile.
    const bool cancel = cancelFWUpdate_;
    // No image, or an offset past its end: there is no piece to cut.
    if (!image || image->empty() || offset > image->size()) {
        platform::trace("Firmware piece at", offset, "is outside the image; replied with an error");
        send({}, requests::firmwareChunkReply(3, cancel, offset, 0, 0, {}));
        return;
    }
    // The last piece is the remainder. At offset size−100, when 100 is below the piece size, 100
    // bytes are sent.
    const std::size_t size = std::min<std::size_t>(UPDATE2_DATA_PACKET_SIZE, image->size() - offset);
    const ByteSpan chunk = ByteSpan(*image).subspan(offset, size);
    // The checksum and chunkSize always describe the uncompressed piece, even when the compressed
    // bytes are what is sent.
    const auto checksum = static_cast<std::uint8_t>(byteSum(chunk));
    if (!isZip_) {
        send({}, requests::firmwareChunkReply(errorCode, cancel, offset, checksum, chunk.size(), chunk));
        return;
    }
    const CompressResult compressed = CompressUtil::compress(chunk);
    if (compressed.error) {
        platform::trace("updateFirmwareSecond Deflate Fail", compressed.error->localizedDescription);
        // A failed deflate still answers the pen, with error code 3 and no data.
        send({}, requests::firmwareChunkReply(3, cancel, offset, checksum, chunk.size(), {}));
        return;
    }
    send({}, requests::firmwareChunkReply(errorCode, cancel, offset, checksum, chunk.size(), compressed.data));
}

} // namespace quorvel::pen
