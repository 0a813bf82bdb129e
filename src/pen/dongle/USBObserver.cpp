/*
 * Watches udev for USB devices being plugged in and out, and reports them to a delegate on the
 * main thread in delayed batches. The constructor starts listening, enumerates the devices already
 * present as additions, and starts a thread in watch() that collects each add or remove event into
 * the shared State. Every collected event schedules a drain 700 ms later, which posts to the main
 * thread and hands over everything gathered by then. The destructor wakes and joins the thread
 * before releasing the monitor, then cancels timers still pending. Drains already queued find the
 * State gone through their weak references.
 */
#include "pen/dongle/USBObserver.h"

#include "platform/MainQueue.h"
#include "platform/Trace.h"

#include <cstring>
#include <libudev.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quorvel::pen::dongle {

namespace {

constexpr platform::Duration kSettleDelay{700};

enum class Change { Added, Removed };

} // namespace

// Everything the delayed drains need; they hold it weakly, so none reaches a destroyed observer.
struct USBObserver::State : std::enable_shared_from_this<State> {
    State(std::weak_ptr<USBObservingDelegate> delegate, platform::Scheduler& scheduler)
        : delegate(std::move(delegate))
        , scheduler(scheduler)
    {
    }

    // Held weakly, so reporting never keeps the delegate alive.
    const std::weak_ptr<USBObservingDelegate> delegate;
    platform::Scheduler& scheduler;
    std::shared_ptr<udev> context;
    udev_monitor* monitor = nullptr;

    // Guards the two lists and pendingDrains, which the monitor thread and the drains both touch.
    std::mutex mutex;
    std::vector<USBService> added;
    std::vector<USBService> removed;
    // Ids of timers that have not fired yet, so the destructor can cancel them.
    std::set<platform::Scheduler::TimerId> pendingDrains;

    void collect(Change change, USBService service)
    {
        std::lock_guard lock(mutex);
        (change == Change::Added ? added : removed).push_back(std::move(service));
    }

    // Drains what has been collected 700 ms from now, on the main thread.
    void scheduleDrain(Change change)
    {
        std::lock_guard lock(mutex);
        // The callback must erase its own id, which exists only once schedule() returns, so the id
        // is shared through a heap cell that is filled in afterwards.
        auto id = std::make_shared<platform::Scheduler::TimerId>(0);
        *id = scheduler.schedule(kSettleDelay, [weak = weak_from_this(), change, id] {
            if (const auto self = weak.lock()) {
                std::lock_guard lock(self->mutex);
                self->pendingDrains.erase(*id);
            }
            // The drain itself runs on the main thread, where the delegate is called; the timer
            // callback only hands it over.
            platform::postToMain([weak, change] {
                if (const auto self = weak.lock())
                    self->drain(change);
            });
        });
        pendingDrains.insert(*id);
    }

    void drain(Change change)
    {
        std::vector<USBService> services;
        {
            std::lock_guard lock(mutex);
            // Swapping empties the shared list under the lock, so the delegate calls below run
            // without it. Two additions 100 ms apart are both reported by the first drain, and the
            // second drain then finds an empty list.
            services.swap(change == Change::Added ? added : removed);
        }
        // Without a delegate the devices are dropped all the same, so later ones are reported afresh.
        const auto receiver = delegate.lock();
        if (!receiver)
            return;
        for (const USBService& service : services) {
            if (change == Change::Added)
                receiver->usbDeviceAdded(service);
            else
                receiver->usbDeviceRemoved(service);
        }
    }
};

USBObserver::USBObserver(std::weak_ptr<USBObservingDelegate> delegate, platform::Scheduler& scheduler)
    : state_(std::make_shared<State>(std::move(delegate), scheduler))
{
    state_->context = sharedUdevContext();
    // Without udev nothing is enumerated, no drain is scheduled and no thread starts.
    if (!state_->context) {
        platform::trace("USBObserver: udev is not available");
        return;
    }
    // The monitor listens before the enumeration, so that no device falls between the two.
    state_->monitor = udev_monitor_new_from_netlink(state_->context.get(), "udev");
    if (state_->monitor) {
        udev_monitor_filter_add_match_subsystem_devtype(state_->monitor, "usb", "usb_device");
        if (udev_monitor_enable_receiving(state_->monitor) < 0) {
            platform::trace("USBObserver: cannot listen to udev");
            // A monitor that cannot receive is dropped, leaving only the enumerated devices to
            // report.
            udev_monitor_unref(std::exchange(state_->monitor, nullptr));
        }
    }

    if (udev_enumerate* enumerate = udev_enumerate_new(state_->context.get())) {
        udev_enumerate_add_match_subsystem(enumerate, "usb");
        udev_enumerate_add_match_property(enumerate, "DEVTYPE", "usb_device");
        udev_enumerate_scan_devices(enumerate);
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
        {
            udev_device* device =
                udev_device_new_from_syspath(state_->context.get(), udev_list_entry_get_name(entry));
            if (device)
                state_->collect(Change::Added, USBService::adopt(state_->context, device));
        }
        udev_enumerate_unref(enumerate);
    }
    state_->scheduleDrain(Change::Added);
    state_->scheduleDrain(Change::Removed);

    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The thread needs both the monitor and the wake descriptor; without them only the initial
    // enumeration is reported.
    if (state_->monitor && wakeFd_ >= 0)
        monitorThread_ = std::thread(&USBObserver::watch, this);
}

USBObserver::~USBObserver()
{
    if (monitorThread_.joinable()) {
        const std::uint64_t one = 1;
        // Writing to the eventfd makes watch() return from poll. The join waits for that, so the
        // monitor is not released while the thread still reads it.
        [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
        monitorThread_.join();
    }
    if (wakeFd_ >= 0)
        close(wakeFd_);
    if (state_->monitor)
        udev_monitor_unref(state_->monitor);
    std::lock_guard lock(state_->mutex);
    for (const auto id : state_->pendingDrains)
        state_->scheduler.cancel(id);
}

void USBObserver::watch()
{
    const int monitorFd = udev_monitor_get_fd(state_->monitor);
    for (;;) {
        pollfd fds[2] = {{monitorFd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            platform::trace("USBObserver: waiting for udev failed:", std::strerror(errno));
            return;
        }
        // A wake ends the thread even when a udev event is waiting too.
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents == 0)
            continue;
        udev_device* device = udev_monitor_receive_device(state_->monitor);
        if (!device)
            continue;
        const char* action = udev_device_get_action(device);
        // Adopting takes over the reference from the receive call. For any action other than add
        // or remove, the service is simply released at the end of the pass.
        const USBService service = USBService::adopt(state_->context, device);
        if (action && std::strcmp(action, "add") == 0) {
            state_->collect(Change::Added, service);
            state_->scheduleDrain(Change::Added);
        } else if (action && std::strcmp(action, "remove") == 0) {
            state_->collect(Change::Removed, service);
            state_->scheduleDrain(Change::Removed);
        }
    }
}

} // namespace quorvel::pen::dongle
