#pragma once

#include "pen/hub/PenHubShell.h"
#include "pen/parser/PenLink.h"
#include "pen/hub/RegisteredPenNames.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Stand-ins for what the pen hub talks to: a transport, a parser, the shell and the store.
namespace quorvel::pen::testing {

class FakeTransport final : public PenTransport {
public:
    // The defaults let most tests build a transport without arguments; OfflineDataHelperTest
    // addresses this same default MAC.
    explicit FakeTransport(std::string mac = "a1b2c3d4e5f6", PenConnectingType type = PenConnectingType::BT)
        : mac_(std::move(mac)), type_(type) {}
    PenConnectingType connectingType() const override { return type_; }
    std::string macAddress() const override { return mac_; }
    // Outgoing packets are dropped; only disconnects are counted.
    void sendPenPacket(std::span<const std::uint8_t>) override {}
    void disconnect() override { ++disconnects; }

    // Atomic so the test thread can read the count while another thread increments it.
    std::atomic<int> disconnects{0};

private:
    const std::string mac_;
    const PenConnectingType type_;
};

// Keeps every request as the packet it would be (profiles) or a word (the others).
class FakeParser final : public PenParserPort {
public:
    void setPenDelegate(std::weak_ptr<ZorPenDataDelegate> delegate) override
    {
        std::lock_guard lock(mutex_);
        delegate_ = std::move(delegate);
    }
    // Locks the weak delegate under the mutex; the result is null if none was set or it has been
    // destroyed.
    std::shared_ptr<ZorPenDataDelegate> penDelegate() const
    {
        std::lock_guard lock(mutex_);
        return delegate_.lock();
    }
    std::optional<PenVersionInfo> penVersionInfo() const override { return versionInfo; }
    std::optional<float> protocolVersion() const override { return version; }

    void requestUsingAllNote() override { add("usingAllNote"); }
    void requestPenSettingInfo() override { add("penSettingInfo"); }
    void requestOfflineNoteList() override { add("noteList"); }
    void requestSetPassword(std::string_view) override { add("setPassword"); }
    void requestChangePassword(std::uint8_t, std::string_view, std::string_view) override { add("changePassword"); }
    // The password is part of the recorded word so a test can see which password was compared.
    void requestComparePasswordSDK2(std::string_view password) override { add("comparePassword " + std::string(password)); }
    void requestSetPenHover(OnOff value) override { add(value == OnOff::On ? "hover on" : "hover off"); }
    void requestOfflinePageList(std::uint8_t section, std::uint32_t owner, std::uint32_t note) override
    {
        add("pageList " + std::to_string(section) + "." + std::to_string(owner) + "." + std::to_string(note));
    }
    void requestOfflineData(std::uint8_t section, std::uint32_t owner, std::uint32_t note,
                            const std::optional<std::vector<std::uint32_t>>&) override
    {
        add("data " + std::to_string(section) + "." + std::to_string(owner) + "." + std::to_string(note));
    }
    void requestDeleteOfflineData(std::uint8_t section, std::uint32_t owner,
                                  const std::vector<std::uint32_t>& notes) override
    {
        std::string call = "delete " + std::to_string(section) + "." + std::to_string(owner);
        for (std::uint32_t note : notes)
            call += " " + std::to_string(note);
        add(std::move(call));
    }
    void createProfile(std::string_view name, const requests::ProfilePassword& password) override
    {
        addPacket(requests::createProfile(name, password));
    }
    void deleteProfile(std::string_view name, const requests::ProfilePassword& password) override
    {
        addPacket(requests::deleteProfile(name, password));
    }
    void getProfileInfo(std::string_view name) override { addPacket(requests::getProfileInfo(name)); }
    void writeProfileValue(std::string_view name, const requests::ProfilePassword& password,
                           const requests::ProfileValues& data) override
    {
        // If the request cannot be built, an empty packet is recorded, which addPacket reports as
        // "profile 0".
        addPacket(requests::writeProfileValue(name, password, data).value_or(Bytes{}));
    }
    void readProfileValue(std::string_view name, const std::vector<std::string>& keys) override
    {
        addPacket(requests::readProfileValue(name, keys).value_or(Bytes{}));
    }
    void deleteProfileValue(std::string_view name, const requests::ProfilePassword& password,
                            const std::vector<std::string>& keys) override
    {
        addPacket(requests::deleteProfileValue(name, password, keys).value_or(Bytes{}));
    }
    void updateFirmwareFirst(ByteSpan image, std::string_view, std::string_view, bool) override
    {
        add("firmware " + std::to_string(image.size()));
    }
    void setCancelFWUpdate(bool cancel) override { add(cancel ? "cancel firmware" : "keep firmware"); }

    std::vector<std::string> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<Bytes> profilePackets() const
    {
        std::lock_guard lock(mutex_);
        return packets_;
    }

    std::optional<float> version = 2.1f;
    std::optional<PenVersionInfo> versionInfo;
    // Runs inside each request, after it was recorded: a pen that answers at once.
    std::function<void(const std::string& call)> answer;

private:
    // The lock is released before answer runs, so an answer that issues another request can
    // re-enter add without deadlocking on the non-recursive mutex.
    void add(std::string call)
    {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(call);
        }
        if (answer)
            answer(call);
    }
    // Unlike add, this never runs answer. Both the word and the packet are stored under one lock,
    // so calls and profilePackets stay in step.
    void addPacket(Bytes packet)
    {
        std::lock_guard lock(mutex_);
        // The operation byte follows the command, the length and the 8-byte name.
        calls_.push_back("profile " + std::to_string(packet.size() > 11 ? packet[11] : 0));
        packets_.push_back(std::move(packet));
    }

    mutable std::mutex mutex_;
    std::weak_ptr<ZorPenDataDelegate> delegate_;
    std::vector<std::string> calls_;
    std::vector<Bytes> packets_;
};

class FakeShell final : public PenHubShell {
public:
    std::string localizedString(std::string_view key) override
    {
        // Only the battery-low key gets a real format string; any other key comes back as itself,
        // so a test can tell which text was asked for.
        return key == "Dialog_batteryLow" ? "Battery low: %d%%" : std::string(key);
    }
    void showAlert(const std::string& message) override { add("alert " + message); }
    void playSound(SoundEffect effect) override
    {
        add(effect == SoundEffect::lowBattery ? "sound lowBattery" : "sound other");
    }
    std::vector<std::string> events() const
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    void add(std::string event)
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

// Registered pens of the fake store: sub-name by MAC, and each change with the thread it ran on.
class FakeRegisteredPens final : public RegisteredPenNames {
public:
    struct Change {
        std::string mac, subName, account;
        std::thread::id thread;
    };
    std::string getPenSubName(std::string_view mac, std::string_view) override
    {
        std::lock_guard lock(mutex_);
        // Holds a single pen: any MAC other than storedMac gets an empty sub-name, and the account
        // argument is ignored.
        return mac == storedMac ? storedSubName : std::string();
    }
    void changeSubNamePen(std::string_view mac, std::string_view subName, std::string_view account) override
    {
        std::lock_guard lock(mutex_);
        // Recording the calling thread lets a test check which thread made the change, for example
        // the one that pumped the main queue.
        changes_.push_back({std::string(mac), std::string(subName), std::string(account), std::this_thread::get_id()});
    }
    std::vector<Change> changes() const
    {
        std::lock_guard lock(mutex_);
        return changes_;
    }

    std::string storedMac;
    std::string storedSubName;

private:
    mutable std::mutex mutex_;
    std::vector<Change> changes_;
};

// Fresh in-memory user defaults for one test, for the hub and profile helper it builds.
class FreshUserDefaults {
public:
    // Each instance makes its own InMemoryUserDefaults, so tests never share stored values;
    // shared() hands the same pointer to every object built from it.
    platform::UserDefaults& operator*() const { return *defaults_; }
    platform::UserDefaults* operator->() const { return defaults_.get(); }
    const std::shared_ptr<platform::UserDefaults>& shared() const { return defaults_; }

private:
    std::shared_ptr<platform::UserDefaults> defaults_ = std::make_shared<platform::InMemoryUserDefaults>();
};

} // namespace quorvel::pen::testing
