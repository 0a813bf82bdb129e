// The quick-access panel's views, their texts and looks, and the clicks and hover they pass on.
#include "views/quickaccess/QuickAccessSplitViewController.h"

#include "platform/MainQueue.h"
#include "shell/controls/HoverButtons.h"
#include "shell/Localization.h"
#include "shell/controls/Scrollers.h"
#include "shell/controls/Theme.h"
#include "shell/controls/TrackingViews.h"
#include "views/PanelLooks.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace quorvel::views {
namespace {

// Height of each box except ombrithBox, which is raised to 64 below.
constexpr int kBoxHeight = 48;
// The strips are the gaps between boxes that the focus look colours and lines.
constexpr int kStripHeight = 10;
constexpr QSize kIconSize(22, 22);

// A colour missing from the theme falls back to black.
QColor named(std::string_view name)
{
    return shell::Theme::color(name).value_or(QColor(Qt::black));
}

// An empty spacer on the panel's background; QuickAccessBoxLooks recolours it.
QWidget* strip(QWidget* parent, const char* name)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QLatin1String(name));
    view->setFixedHeight(kStripHeight);
    setBackgroundColor(*view, shell::Theme::color("#LNB_Bg1"));
    return view;
}

// A centred icon label of fixed size, 22 by 22 unless a size is given.
QLabel* image(QWidget* parent, const char* name, std::string_view imageName, QSize size = kIconSize)
{
    auto* view = new QLabel(parent);
    view->setObjectName(QLatin1String(name));
    view->setFixedSize(size);
    view->setAlignment(Qt::AlignCenter);
    setImageNamed(*view, imageName);
    return view;
}

// Styles either a new label or one passed in, so a subclass such as TrackingTextField keeps its
// own behaviour but gets the shared title font and colour.
QLabel* title(QWidget* parent, const char* name, QLabel* label = nullptr)
{
    if (!label)
        label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    setTextColor(*label, named("#LNB_F2"));
    return label;
}

// A box: a row of its views, with room on both sides.
shell::TrackingBox* box(QWidget* parent, const char* name, std::initializer_list<QWidget*> row, int stretchAfter)
{
    // stretchAfter is the index of the widget after which the stretch goes. For example, the
    // smart-pen row with 2 gives icon, title and connecting image on the left, then the stretch,
    // then the pen count at the right edge. An index past the row adds no stretch.
    auto* view = new shell::TrackingBox(parent);
    view->setObjectName(QLatin1String(name));
    view->setFixedHeight(kBoxHeight);
    setBackgroundColor(*view, shell::Theme::color("#LNB_Bg1"));
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(20, 0, 16, 0);
    layout->setSpacing(10);
    int index = 0;
    for (QWidget* widget : row) {
        // The widgets are created with the panel as parent and move into the box here.
        widget->setParent(view);
        layout->addWidget(widget);
        if (index++ == stretchAfter)
            layout->addStretch(1);
    }
    return view;
}

} // namespace

// Builds the column top to bottom. The outlets must exist before retranslate runs at the end and
// before installBoxClickGestures puts filters on them.
void QuickAccessSplitViewController::buildOutlets()
{
    setBackgroundColor(*this, shell::Theme::color("#LNB_Bg1"));
    setMinimumWidth(220);
    auto& o = outlets_;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    o.aboveQuorvelBoxView = strip(this, "aboveQuorvelBoxView");
    o.smartPenImageView = image(this, "smartPenImageView", "lnb-smartpen-off");
    o.smartPenTextField = title(this, "smartPenTextField");
    o.penConnectImageView = image(this, "penConnectImageView", "ic-connecting-1", QSize(24, 20));
    // Hidden until showConnectingImage is called with a frame other than 0.
    o.penConnectImageView->hide();
    o.penCountTextField = title(this, "penCountTextField");
    // Shows 0 until the pen table reloads and sets the real count.
    o.penCountTextField->setText(QStringLiteral("0"));
    o.smartPenBox = box(this, "smartPenBox",
                        {o.smartPenImageView, o.smartPenTextField, o.penConnectImageView, o.penCountTextField}, 2);
    o.tableView = new QTableView(this);
    o.tableView->setObjectName(QStringLiteral("quickAccessTableView"));
    o.tableView->setVerticalScrollBar(new shell::QuorvelScroller(o.tableView));
    o.tableView->horizontalHeader()->hide();
    o.tableView->verticalHeader()->hide();
    o.tableView->setShowGrid(false);
    o.tableView->setFrameShape(QFrame::NoFrame);
    o.tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    o.tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    o.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The table takes no room until the pen table sets its height from the number of connected
    // pens.
    o.tableView->setFixedHeight(0);
    // The background is set through a style sheet, using the same theme colour as the panel.
    o.tableView->setStyleSheet(QStringLiteral("QTableView { background: %1; }").arg(named("#LNB_Bg1").name()));
    o.aboveTavoBoxView = strip(this, "aboveTavoBoxView");
    o.tavoImageView = image(this, "tavoImageView", "lnb-tavo-off");
    o.tavoTextField = title(this, "tavoTextField");
    o.tavoBox = box(this, "tavoBox", {o.tavoImageView, o.tavoTextField}, 1);
    o.aboveDividerBoxView = strip(this, "aboveDividerBoxView");

    o.aboveSettingBoxView = strip(this, "aboveSettingBoxView");
    o.settingImageView = image(this, "settingImageView", "ic-setting-off");
    o.settingTextField = title(this, "settingTextField");
    // Hidden until setSyncErrorIconHidden(false) is called.
    o.synchrnoizeErrorNoticeImageView = image(this, "synchrnoizeErrorNoticeImageView", "ic-sync-error", QSize(18, 18));
    o.synchrnoizeErrorNoticeImageView->hide();
    o.settingBox = box(this, "settingBox", {o.settingImageView, o.settingTextField, o.synchrnoizeErrorNoticeImageView}, 1);
    o.signInAgainButton = new shell::OnlyCursorChangeButton(QString(), this);
    o.signInAgainButton->setObjectName(QStringLiteral("signInAgainButton"));
    o.signInAgainButton->setFlat(true);
    // A flat button draws its text in the button colour, not the window text's.
    QPalette signInAgainColors = o.signInAgainButton->palette();
    signInAgainColors.setColor(QPalette::ButtonText, named("#LNB_F2"));
    o.signInAgainButton->setPalette(signInAgainColors);
    // Hidden at first; only setSyncErrorIconHidden can show it.
    o.signInAgainButton->hide();
    connect(o.signInAgainButton, &QPushButton::clicked, this, [this] {
        // The callback is optional; without it the click does nothing.
        if (services_.signInAgain)
            services_.signInAgain();
    });
    o.aboveCSCenterBoxView = strip(this, "aboveCSCenterBoxView");
    o.csCenterImageView = image(this, "csCenterImageView", "lnb-cscenter");
    o.csCenterTextField = title(this, "csCenterTextField");
    o.csCenterBox = box(this, "csCenterBox", {o.csCenterImageView, o.csCenterTextField}, 1);
    o.belowCSCenterBoxView = strip(this, "belowCSCenterBoxView");

    o.ombrithLogoImageView = image(this, "ombrithLogoImageView", "logo-ink-off", QSize(28, 28));
    // Made before the title call, so that title restyles this tracking field instead of creating a
    // plain label.
    o.ombrithTextField = new shell::TrackingTextField(services_.defaults, QString(), this);
    title(this, "ombrithTextField", o.ombrithTextField);
    o.ombrithHelpButton = new shell::OnlyCursorChangeButton(QString(), this);
    o.ombrithHelpButton->setObjectName(QStringLiteral("ombrithHelpButton"));
    if (const auto help = shell::Theme::icon("ic-help"))
        o.ombrithHelpButton->setIcon(*help);
    o.ombrithHelpButton->setIconSize(QSize(16, 16));
    // boxActions_ is dereferenced only when the button is clicked, so it must be set before the
    // panel takes input.
    connect(o.ombrithHelpButton, &QPushButton::clicked, this, [this] { boxActions_->ombrithHelpImageButtonAction(); });
    o.ombrithBox = box(this, "ombrithBox", {o.ombrithLogoImageView, o.ombrithTextField, o.ombrithHelpButton}, 2);
    o.ombrithBox->setFixedHeight(64);

    // The casts give the initializer list one element type.
    for (QWidget* view : {o.aboveQuorvelBoxView, static_cast<QWidget*>(o.smartPenBox), static_cast<QWidget*>(o.tableView),
                          o.aboveTavoBoxView, static_cast<QWidget*>(o.tavoBox), o.aboveDividerBoxView})
        column->addWidget(view);
    // The stretch pushes the settings, FAQ and link boxes to the bottom, while the pens and device
    // boxes stay at the top.
    column->addStretch(1);
    for (QWidget* view : {o.aboveSettingBoxView, static_cast<QWidget*>(o.settingBox),
                          static_cast<QWidget*>(o.signInAgainButton), o.aboveCSCenterBoxView,
                          static_cast<QWidget*>(o.csCenterBox), o.belowCSCenterBoxView,
                          static_cast<QWidget*>(o.ombrithBox)})
        column->addWidget(view);
    retranslate();
}

// Runs at build time and again on each language change, so every localized text is set here.
void QuickAccessSplitViewController::retranslate()
{
    outlets_.smartPenTextField->setText(shell::localized("LeftPanel_SmartPen"));
    outlets_.tavoTextField->setText(shell::localized("LeftPanel_Tavo"));
    outlets_.ombrithTextField->setText(shell::localized("LeftPanel_Ombrith"));
    outlets_.signInAgainButton->setText(shell::localized("Sync_signInAgain"));
    setLeftPanelTitles();
}

void QuickAccessSplitViewController::setLeftPanelTitles()
{
    outlets_.settingTextField->setText(shell::localized("LeftPanel_Settings"));
    outlets_.csCenterTextField->setText(shell::localized("LeftPanel_FAQ"));
}

void QuickAccessSplitViewController::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The base class still gets every change event, including language changes.
    QWidget::changeEvent(event);
}

void QuickAccessSplitViewController::setSyncErrorIconHidden(bool hidden)
{
    outlets_.synchrnoizeErrorNoticeImageView->setHidden(hidden);
    // The button needs three things: the error icon shown, an isSignInNeeded callback present and
    // that callback returning true. With the icon shown but the callback returning false, only the
    // icon appears.
    outlets_.signInAgainButton->setVisible(!hidden && services_.isSignInNeeded && services_.isSignInNeeded());
}

void QuickAccessSplitViewController::setOmbrithLogo(std::string_view imageName, std::string_view textColorName)
{
    setImageNamed(*outlets_.ombrithLogoImageView, imageName);
    // When the theme lacks the colour, the logo still changes but the text keeps its colour.
    if (const auto color = shell::Theme::color(textColorName))
        setTextColor(*outlets_.ombrithTextField, *color);
}

// 0 hides the icon; any other number shows the frame of that number, so 3 shows "ic-connecting-3".
void QuickAccessSplitViewController::showConnectingImage(int image)
{
    if (image == 0) {
        outlets_.penConnectImageView->hide();
        return;
    }
    setImageNamed(*outlets_.penConnectImageView, "ic-connecting-" + std::to_string(image));
    outlets_.penConnectImageView->show();
}

void QuickAccessSplitViewController::installBoxClickGestures()
{
    // Presses and releases on these widgets reach eventFilter, which turns them into box actions.
    for (QWidget* target : {static_cast<QWidget*>(outlets_.smartPenBox), static_cast<QWidget*>(outlets_.tavoBox),
                            static_cast<QWidget*>(outlets_.settingBox), static_cast<QWidget*>(outlets_.csCenterBox),
                            static_cast<QWidget*>(outlets_.ombrithTextField)})
        target->installEventFilter(this);
    // The first focus look, once the panel sits in its window.
    nextTurn([](auto& panel) { panel.boxActions_->quorvelBoxViewClickAction(); });
}

bool QuickAccessSplitViewController::eventFilter(QObject* watched, QEvent* event)
{
    const auto& o = outlets_;
    // Returning false lets the hover events carry on to the box.
    if (watched == o.ombrithBox && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        boxActions_->ombrithBoxHovered(event->type() == QEvent::Enter);
        return false;
    }
    // Only a release counts as a click; presses and other events pass through untouched.
    if (event->type() != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    const auto* release = static_cast<QMouseEvent*>(event);
    auto* target = qobject_cast<QWidget*>(watched);
    // A release outside the widget, as when a press is dragged off it, is not a click.
    if (release->button() != Qt::LeftButton || !target || !target->rect().contains(release->position().toPoint()))
        return QWidget::eventFilter(watched, event);
    if (watched == o.smartPenBox)
        boxActions_->quorvelBoxViewClickAction();
    else if (watched == o.tavoBox)
        boxActions_->tavoBoxViewClickAction();
    else if (watched == o.settingBox)
        boxActions_->settingBoxViewClickAction();
    else if (watched == o.csCenterBox)
        boxActions_->csCenterBoxViewClickAction();
    else if (watched == o.ombrithTextField)
        boxActions_->ombrithBoxClickAction();
    else
        return QWidget::eventFilter(watched, event);
    // A handled release is consumed so the widget does not also process it.
    return true;
}

} // namespace quorvel::views
