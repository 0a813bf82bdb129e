/*
 * Records what the pen parser delivers. The three overrides all funnel into add(), which appends a
 * Report tagged with kind, connection type, transport and thread under mutex_. reports() copies
 * the list under that lock, and dots(), hoverDots() and messages() filter that copy, so they can
 * be called while another thread still reports. clear() empties the record between phases of a
 * test.
 */
#pragma once

#include "pen/parser/ZorPenDataDelegate.h"

#include <mutex>
#include <thread>
#include <vector>

namespace quorvel::fakes {

// A pen delegate that keeps every report with the thread it arrived on.
class RecordingPenDelegate final : public pen::ZorPenDataDelegate {
public:
    struct Report {
        enum class Kind { Dot, Message, Hover } kind = Kind::Dot;
        pen::Dot dot;
        pen::ZorPenMessage message;
        pen::PenConnectingType connectingType = pen::PenConnectingType::BT;
        // A copy of the shared pointer, so each recorded transport stays alive until clear() or
        // the delegate's end drops the report.
        std::shared_ptr<pen::PenTransport> controller;
        std::thread::id thread;
    };

    void penDot(const pen::Dot& dot, pen::PenConnectingType type, const std::shared_ptr<pen::PenTransport>& controller) override
    {
        add(Report::Kind::Dot, type, controller, &dot, nullptr);
    }
    void handlePenMessage(const pen::ZorPenMessage& message, pen::PenConnectingType type,
                          const std::shared_ptr<pen::PenTransport>& controller) override
    {
        add(Report::Kind::Message, type, controller, nullptr, &message);
    }
    void penHoverDot(const pen::Dot& dot, pen::PenConnectingType type, const std::shared_ptr<pen::PenTransport>& controller) override
    {
        add(Report::Kind::Hover, type, controller, &dot, nullptr);
    }

    std::vector<Report> reports() const
    {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    std::vector<pen::Dot> dots() const { return collect(Report::Kind::Dot); }
    std::vector<pen::Dot> hoverDots() const { return collect(Report::Kind::Hover); }
    std::vector<pen::ZorPenMessage> messages() const
    {
        std::vector<pen::ZorPenMessage> out;
        // Filters a snapshot from reports(), so the lock is released before the loop and later
        // reports are not seen.
        for (const Report& report : reports())
            if (report.kind == Report::Kind::Message)
                out.push_back(report.message);
        return out;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        reports_.clear();
    }

private:
    void add(Report::Kind kind, pen::PenConnectingType type, const std::shared_ptr<pen::PenTransport>& controller,
             const pen::Dot* dot, const pen::ZorPenMessage* message)
    {
        std::lock_guard lock(mutex_);
        // Built in place under the lock; only the field matching kind is filled, so a Message
        // report holds a default dot and a Dot or Hover report a default message.
        Report& report = reports_.emplace_back();
        if (dot)
            report.dot = *dot;
        if (message)
            report.message = *message;
        report.kind = kind;
        report.connectingType = type;
        report.controller = controller;
        report.thread = std::this_thread::get_id();
    }
    std::vector<pen::Dot> collect(Report::Kind kind) const
    {
        std::vector<pen::Dot> out;
        for (const Report& report : reports())
            if (report.kind == kind)
                out.push_back(report.dot);
        return out;
    }

    mutable std::mutex mutex_;
    std::vector<Report> reports_;
};

} // namespace quorvel::fakes
