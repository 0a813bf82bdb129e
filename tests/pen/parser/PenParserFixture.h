#pragma once

#include "fakes/FakePen.h"
#include "fakes/RecordingPenDelegate.h"
#include "pen/parser/PenCommParser.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorvel::pen {

// A parser wired to a scripted pen and a recording delegate, on its own parsing queue.
class PenParserFixture : public ::testing::Test {
protected:
    void SetUp() override { parser->setPenDelegate(delegate); }

    // The payloads of the reported messages that carry a T, in report order.
    template <typename T>
    std::vector<T> payloads() const
    {
        std::vector<T> out;
        for (const auto& message : delegate->messages())
            if (const T* payload = message.payloadIf<T>())
                out.push_back(*payload);
        return out;
    }
    // The float payloads of the reported messages of one kind (progress reports), in order.
    std::vector<float> progressOf(ZorPenMessage::Kind kind) const
    {
        std::vector<float> out;
        for (const auto& message : delegate->messages())
            if (message.kind == kind)
                out.push_back(*message.payloadIf<float>());
        return out;
    }

    platform::ManualMainQueue mainQueue;
    platform::SerialQueue queue{"data_paser_test"};
    std::shared_ptr<fakes::FakePen> pen = fakes::FakePen::create(queue, {});
    std::shared_ptr<PenCommParser> parser = PenCommParser::create(PenConnectingType::BT, pen, "1.2.3");
    std::shared_ptr<fakes::RecordingPenDelegate> delegate = std::make_shared<fakes::RecordingPenDelegate>();
};

} // namespace quorvel::pen
