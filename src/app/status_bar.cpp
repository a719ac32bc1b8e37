/*
 * The status bar keeps four widgets. The event label stretches on the left with the sort label
 * beside it. The user-odds label and the progress gauge sit as permanent widgets on the right, and
 * both stay hidden until their mode or an import turns them on.
 */
#include "app/status_bar.h"

namespace velmar::app {

MainStatusBar::MainStatusBar(QWidget* parent)
    : QStatusBar(parent), event_(new QLabel(this)), sort_(new QLabel(this)),
      userOdds_(new QLabel(QStringLiteral("人気手入力モード"), this)),
      gauge_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("statusBar"));
    event_->setObjectName(QStringLiteral("eventStatus"));
    // Plain text, so characters in names are never read as markup.
    event_->setTextFormat(Qt::PlainText);
    sort_->setObjectName(QStringLiteral("sortStatus"));
    sort_->setMinimumWidth(120);
    userOdds_->setObjectName(QStringLiteral("userOddsStatus"));
    userOdds_->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: #B03000; padding: 0 6px; }"));
    userOdds_->hide();
    gauge_->setObjectName(QStringLiteral("progressGauge"));
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    gauge_->setTextVisible(false);
    gauge_->setFixedWidth(160);
    gauge_->setFixedHeight(14);
    gauge_->hide();
    addWidget(event_, 1);
    addWidget(sort_);
    addPermanentWidget(userOdds_);
    addPermanentWidget(gauge_);
}

void MainStatusBar::setEventText(const QString& text) {
    event_->setText(text);
    // The tooltip repeats the text, so a message cut off by a narrow bar can still be read whole.
    event_->setToolTip(text);
}

void MainStatusBar::setSortText(const QString& text) {
    sort_->setText(text);
}

void MainStatusBar::setUserOddsMode(bool on) {
    userOdds_->setVisible(on);
}

void MainStatusBar::beginProgress(const QString& text) {
    setEventText(text);
    // Reset before showing, so the last import's value never flashes up.
    gauge_->setValue(0);
    gauge_->show();
}

void MainStatusBar::setProgress(int percent) {
    gauge_->setValue(percent);
}

void MainStatusBar::endProgress() {
    gauge_->hide();
    // Reset after hiding, so the gauge starts from zero the next time.
    gauge_->setValue(0);
}

} // namespace velmar::app
