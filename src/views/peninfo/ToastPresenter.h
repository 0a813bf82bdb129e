#pragma once

#include "platform/Clock.h"

#include <QString>

#include <chrono>

class QWidget;

namespace quorvel::shell {
class ToastMessageView;
}

namespace quorvel::views {

inline constexpr std::chrono::milliseconds toastDuration{1500};

// The view that a shown widget's window shows its content in (a main window's central widget, or the
// window itself); null while the widget is not shown in a window.
QWidget* contentFrameOf(const QWidget& view);

// A 420 x 200 toast with `text`, centred on `content` and above its children, with a soft shadow;
// the scheduler takes it away after 1.5 s, whoever asked for it is gone by then.
shell::ToastMessageView* showToastMessage(QWidget& content, const QString& text, platform::Scheduler& scheduler);

} // namespace quorvel::views
